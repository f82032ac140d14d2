#include "releve_client.h"

#include "bequille.h"
#include "client_base.h"
#include "kestrune_console.h"
#include "ledger/debt_snapshot.h"
#include "ledger/debts.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"
#include "report_columns.h"
#include "report_reply.h"

namespace {

constexpr int TitleLine = 6;
constexpr int FirstFactureLine = 21;
// Blank lines between the last invoice line and the total, and before the amount in words.
constexpr int GapBeforeTotal = 3;
constexpr int GapBeforeWords = 3;
constexpr int GapBeforeClosing = 2;
constexpr int LoggedReplyLength = 200;
// The columns of an invoice line on a page, in points from the left of the text: where the date
// begins, and the amount's decimal comma, with room on its left for 999 999 999.
constexpr double DateColumn = 175;
constexpr double AmountColumn = 370;
// The address block stands under the right half of the page.
const std::string AddressIndent(5, '\t');

// What an invoice line says before its date: the balance of a partly paid invoice, the credit of an
// overpaid one, or the invoice itself.
std::string FactureLabel(const TOpenFacture& Facture) {
    if (Facture.Status == "partiel") {
        return "Solde sur " + Facture.Code + std::string(9, ' ');
    }
    if (Facture.Status == "surpaye") {
        return "Trop percu sur " + Facture.Code + std::string(4, ' ');
    }
    return "Facture " + Facture.Code + std::string(12, ' ');
}

// The last line: a request to pay only when something is due.
const char* ClosingLine(TMoney Dette) {
    if (Dette > TMoney()) {
        return "EN VOTRE AIMABLE REGLEMENT.";
    }
    return Dette < TMoney() ? "AVOIR A DEDUIRE DE VOTRE PROCHAIN REGLEMENT."
                            : "AUCUN REGLEMENT N'EST ATTENDU.";
}

} // namespace

bool TReleveClient::ComposeReleveClient(const std::string& AClientNum) {
    if (!fClients.ClientsData().KeyExist(AClientNum)) {
        M.Error("TKestrune_Form.BuildReleveClient : mauvais numero client :", AClientNum);
        return false;
    }
    const std::string data = fClients.ClientsData().GetValue(AClientNum);
    const std::string aSociete = SM.GetField(data, 1, ';');
    const std::string aAdr1 = SM.GetField(data, 2, ';');
    const std::string aVille = SM.GetField(data, 3, ';');
    const std::string aPays = SM.GetField(data, 4, ';');

    TBequille& b = fBequille;
    const auto heading = [&b](const std::string& Text, int Line) {
        b.WriteInBequille(Text, true, false, true, paLeft, 14, Line);
    };
    const auto plain = [&b](const std::string& Text, int Size, int Line) {
        b.WriteInBequille(Text, false, false, false, paLeft, Size, Line);
    };
    b.InitBequille();
    b.SetBequilleTitle("RELEVE DES FACTURES DUES AU " + DateToStr(Date()) + " - " + aSociete + " (" +
                       AClientNum + ")");
    b.WriteInBequille("RELEVE DE FACTURES", true, false, true, paCenter, 22, TitleLine);
    heading("DATE", 8);
    plain(" : " + DateToStr(Date()), 14, 8);
    heading("A L'ATTENTION DE", 11);
    plain(" : ", 14, 11);
    plain(AddressIndent + aSociete, 14, 12);
    plain(AddressIndent + aAdr1, 14, 13);
    plain(AddressIndent + aVille + " (" + aPays + ")", 14, 14);
    heading("DE LA PART DE", 17);
    plain(" : ", 14, 17);
    plain(std::string(16, ' ') + "SERVICE COMPTABILITE", 14, 17);
    heading("OBJET", 19);
    plain(" :" + std::string(33, ' ') + "RELEVE DES FACTURES DUES", 14, 19);

    const TDebtSnapshot debts(fStore, fDebts, std::vector{AClientNum});
    int curLine = FirstFactureLine;
    for (const TOpenFacture& facture : debts.ListedFactures(AClientNum)) {
        plain(FactureLabel(facture), 16, curLine);
        b.TabInBequille(curLine, DateColumn, taLeft);
        plain("du " + facture.Date, 16, curLine);
        const std::string mt = EurosText(debts.ResteDuSurFacture(facture.Code));
        b.TabInBequille(curLine, AmountColumn, taDecimal);
        plain(std::string(9, ' ') + ColumnPadding(mt, 17) + mt + " euros", 16, curLine);
        ++curLine;
    }

    const int lastFactureLine = curLine - 1;
    // The total is the client's debt: the exact sum of the lines above, truncated to the cent.
    const TMoney d = debts.DetteClient(AClientNum);
    std::string total = "\t\t" + EurosText(d) + " euros";
    if (SM.IsAPaysWithFCFA(aPays)) {
        total += " soit " + FCFAText(d) + "  FCFA";
    }
    curLine += GapBeforeTotal;
    heading("TOTAL DU", curLine);
    plain(" :", 14, curLine);
    b.WriteInBequille(total, true, false, false, paLeft, 14, curLine);
    curLine += GapBeforeWords;
    plain("RELEVE ARRETE A LA SOMME DE ", 12, curLine);
    b.WriteInBequille(EurosInWords(d), true, false, false, paLeft, 12, curLine);
    curLine += GapBeforeClosing;
    plain(ClosingLine(d), 12, curLine);
    // The total, its words and the closing line stay with the last invoice line.
    b.KeepTogether(lastFactureLine, curLine);
    return true;
}

std::string TReleveClient::BuildReleveClient(const std::string& AClientNum) {
    if (!ComposeReleveClient(AClientNum)) {
        return "";
    }
    const std::string reply = TransferBequilleToReply(fBequille, fConsole);
    fConsole.AddLogLine(SM.MyStrCopy(reply, 1, LoggedReplyLength));
    fConsole.LimitLog();
    fConsole.SaveLog("TKestrune_Form.BuildReleveClient");
    return reply;
}

std::optional<TRichDocument> TReleveClient::ReleveClientDocument(const std::string& AClientNum) {
    if (!ComposeReleveClient(AClientNum)) {
        return std::nullopt;
    }
    TRichDocument document;
    fBequille.TransferBequilleToRichMemo(document);
    return document;
}
