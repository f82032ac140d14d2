#include "releve_pays_ville.h"

#include <algorithm>

#include "bequille.h"
#include "client_base.h"
#include "kestrune_console.h"
#include "ledger/debt_snapshot.h"
#include "ledger/debts.h"
#include "lgive_way.h"
#include "lstring_manager_unit.h"
#include "report_columns.h"
#include "report_reply.h"

namespace {

const std::string Cameroun = "CAMEROUN";
constexpr int TitleLine = 4;
constexpr int FirstCurLine = 6;
// Fields of a client data line.
constexpr int DataSociete = 1;
constexpr int DataContact = 2;
constexpr int DataVille = 3;
constexpr int DataPays = 4;
constexpr int DataTelephone1 = 5;
constexpr int DataTelephone2 = 6;

// The columns of an invoice line on a page, in points from the left of the text: where the date
// begins, the euro amount's decimal comma and the FCFA amount's end, with room for 999 999 999,99
// euros in both.
constexpr double DateColumn = 140;
constexpr double EurosColumn = 280;
constexpr double FCFAColumn = 455;

const std::string CamerounDouala = "CAMEROUN-DOUALA";
const std::string CamerounYaounde = "CAMEROUN-YAOUNDE";
const std::string CamerounExterieur = "CAMEROUN-EXTERIEUR";

// The part of Cameroon a client of the country belongs to, by its city written exactly.
std::string CamerounPart(const std::string& Ville) {
    if (Ville == "DOUALA") {
        return CamerounDouala;
    }
    if (Ville == "YAOUNDE") {
        return CamerounYaounde;
    }
    return CamerounExterieur;
}

// What an invoice line says before its date: the balance of a partly paid invoice, the credit of an
// overpaid one (its lines then add up to the client's total), or the invoice's number alone.
std::string FactureLabel(const TOpenFacture& Facture) {
    if (Facture.Status == "partiel") {
        return "Solde " + Facture.Code + std::string(4, ' ');
    }
    if (Facture.Status == "surpaye") {
        return "Trop percu sur " + Facture.Code + ' ';
    }
    return Facture.Code + std::string(15, ' ');
}

} // namespace

std::vector<std::string> RelevePaysVilleParts(const std::string& Pays) {
    if (Pays == Cameroun) {
        return {CamerounDouala, CamerounYaounde, CamerounExterieur};
    }
    return {Pays};
}

bool ListedInRelevePaysVille(const std::string& APays, const std::string& ClientData) {
    const std::string pays = SM.GetField(ClientData, DataPays, ';');
    // Any other text beginning with the country's name, the name alone included, lists nobody.
    return SM.BeginsBy(APays, Cameroun)
               ? pays == Cameroun && CamerounPart(SM.GetField(ClientData, DataVille, ';')) == APays
               : pays == APays;
}

std::vector<std::string> TRelevePaysVille::SelectedClients(const std::string& APays) const {
    const TListOfPairOfStrings& clients = fClients.ClientsData();
    std::vector<std::string> codes;
    for (int i = 0; i < clients.GetCount(); ++i) {
        const TPairOfStrings& client = *clients.GetItem(i);
        if (ListedInRelevePaysVille(APays, client.Value)) {
            codes.push_back(client.Key);
        }
    }
    return codes;
}

TMoney TRelevePaysVille::WriteClient(const TDebtSnapshot& Debts, const std::string& Code, int& CurLine) {
    const TMoney d = Debts.DetteClient(Code);
    if (d <= TMoney()) {
        return {};
    }
    const std::string data = fClients.ClientsData().GetValue(Code);
    const auto reduced = [&data](int Field) { return SM.ReducePharmacyName(SM.GetField(data, Field, ';')); };
    const std::string telephone1 = reduced(DataTelephone1);
    const std::string telephone2 = reduced(DataTelephone2);
    TBequille& b = fBequille;
    const int first = CurLine + 1;
    const std::string societe = SM.MonTrim(reduced(DataSociete), ' ');
    b.WriteInBequille(societe, true, false, false, paLeft, 14, ++CurLine);
    b.WriteInBequille(Code + " " + reduced(DataContact), false, true, false, paLeft, 12, ++CurLine);
    b.WriteInBequille(telephone1 + (!telephone1.empty() && !telephone2.empty() ? " / " + telephone2 : ""),
                      false, true, false, paLeft, 12, ++CurLine);
    for (const TOpenFacture& facture : Debts.ListedFactures(Code)) {
        const auto write = [&b, &CurLine](const std::string& Text) {
            b.WriteInBequille(Text, true, false, false, paLeft, 12, CurLine);
        };
        ++CurLine;
        write(FactureLabel(facture));
        b.TabInBequille(CurLine, DateColumn, taLeft);
        write(facture.Date + std::string(5, ' '));
        const TMoney r = Debts.ResteDuSurFacture(facture.Code);
        const std::string mt = EurosText(r);
        b.TabInBequille(CurLine, EurosColumn, taDecimal);
        write(ColumnPadding(mt, 21) + mt + " euros" + std::string(5, ' '));
        // Written for every country: the collectors of each zone read the same columns.
        const std::string ft = FCFAText(r);
        b.TabInBequille(CurLine, FCFAColumn, taRight);
        write(ColumnPadding(ft, 23) + ft + " FCFA");
    }
    const int lastFacture = CurLine;
    CurLine += 2;
    b.WriteInBequille("Total du : " + EurosText(d) + " euros", true, false, true, paCenter, 12, CurLine);
    // The block whole on one page when it fits; else its heading with its first invoice, its last
    // invoice with its total, and its heading again on the pages it runs on to.
    b.KeepTogether(first, CurLine, societe + " - " + Code);
    b.KeepTogether(first, std::min(first + 3, CurLine));
    b.KeepTogether(lastFacture, CurLine);
    ++CurLine;
    return d;
}

void TRelevePaysVille::ComposeRelevePaysVille(const std::string& APays) {
    const std::string today = DateToStr(Date());
    const std::string title = "FACTURES " + APays + " DUES AU " + today;
    fBequille.InitBequille();
    fBequille.SetBequilleTitle(title);
    fBequille.WriteInBequille(title, true, false, false, paCenter, 18, TitleLine);
    int curLine = FirstCurLine;

    TListOfPairOfStrings sorted;
    for (const std::string& code : SelectedClients(APays)) {
        sorted.AddKeyValue(code, SM.ReducePharmacyName(
                                     SM.GetField(fClients.ClientsData().GetValue(code), DataSociete, ';')));
    }
    sorted.Sort(TClientBase::ComparePairsCodeSociete);
    std::vector<std::string> codes;
    for (int i = 0; i < sorted.GetCount(); ++i) {
        codes.push_back(sorted.GetItem(i)->Key);
    }
    const TDebtSnapshot debts(fStore, fDebts, codes);
    fConsole.SetProgressMax(static_cast<int>(codes.size()));
    TMoney total;
    for (size_t i = 0; i < codes.size(); ++i) {
        fConsole.SetProgress(static_cast<int>(i));
        GiveWay();
        total += WriteClient(debts, codes[i], curLine);
    }

    curLine += 2;
    fBequille.WriteInBequille("TOTAL AU " + today + " : " + EurosText(total) + " euros", true, false, false,
                              paLeft, 14, curLine);
}

std::string TRelevePaysVille::BuildRelevePaysVille(const std::string& APays) {
    ComposeRelevePaysVille(APays);
    return TransferBequilleToReply(fBequille, fConsole);
}

TRichDocument TRelevePaysVille::RelevePaysVilleDocument(const std::string& APays) {
    ComposeRelevePaysVille(APays);
    TRichDocument document;
    fBequille.TransferBequilleToRichMemo(document);
    return document;
}
