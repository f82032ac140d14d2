/*
 * Builds one semicolon-separated text of open invoices in two passes, one per status. Each pass
 * takes its invoices from the debt snapshot's walk when there is one, and otherwise queries the
 * store by status. Both routes hand each invoice to AppendFacture, which checks the date and
 * formats the line, so the output has the same shape either way. Amounts travel as a callback, so
 * that they are read only once the date has proved readable.
 */
#include "factures_par_echeance.h"

#include "kestrune_console.h"
#include "ledger/debt_snapshot.h"
#include "ledger/debts.h"
#include "ledger/ledger_paths.h"
#include "lgive_way.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"
#include "lutils_unit.h"
#include "lxmldbmanager_unit.h"

namespace {

// A "due" invoice shows what is left of its amount when a payment has been made against it anyway.
std::string AmountText(const std::string& Status, TMoney Reste, TMoney Montant) {
    // For a "due" invoice of 100 with 40 already paid, the result is the balance 60, a slash and
    // 100; a "partiel" one shows the balance alone.
    if (Reste == Montant || Status != "due") {
        return Reste.Text(2);
    }
    return Reste.Text(2) + '/' + Montant.Text(2);
}

} // namespace

void TFacturesParEcheance::AppendFacture(const std::string& Status, const std::string& Code,
                                         const std::string& Client, const std::string& Date,
                                         const std::function<TAmounts()>& Amounts, std::string& Result,
                                         std::string& Unreadable) {
    const auto date = TryStrToDate(Date);
    if (!date) {
        // The separator goes before each code except the first, so the list in the warning does
        // not end with one.
        Unreadable += (Unreadable.empty() ? "" : ";") + Code;
        return;
    }
    const TAmounts amounts = Amounts();
    // The second test covers the first call, when fSociete is still empty and would match an empty
    // company. The pair is kept between passes and between requests on the same object.
    if (amounts.Societe != fSociete || fReducedSociete.empty()) {
        fSociete = amounts.Societe;
        fReducedSociete = SM.ReducePharmacyName(fSociete);
    }
    // An invoice dated 1 March is listed with 31 March. The line ends with ";" so that the next
    // one can follow directly.
    Result += DateToStr(GetEcheance(*date, "30jours")) + ';' + fReducedSociete + ';' + Code + ';' +
              AmountText(Status, amounts.Reste, amounts.Montant) + ';' + Client + ';';
}

void TFacturesParEcheance::AppendFactures(const std::string& Status, const TDebtSnapshot& Debts,
                                          std::string& Result, std::string& Unreadable) {
    // A null result means there is no walk over all clients to use, and the pass goes on to the
    // store queries below.
    if (const TDebtSnapshot::TLedgerOrder* clients = Debts.EveryClient()) {
        fConsole.SetProgressMax(static_cast<int>(clients->size()));
        for (size_t i = 0; i < clients->size(); ++i) {
            fConsole.SetProgress(static_cast<int>(i));
            GiveWay();
            const auto& [client, walked] = *(*clients)[i];
            for (const TWalkedFacture& facture : *walked.Open) {
                // The walk holds invoices of different statuses, so each pass filters out its own
                // and keeps the ledger's order.
                if (facture.Status != Status) {
                    continue;
                }
                AppendFacture(
                    Status, std::string(facture.Code), client, std::string(facture.Date),
                    [&facture] {
                        // The callback holds a reference to the loop's invoice, which is sound
                        // because AppendFacture calls it before returning and does not keep it.
                        return TAmounts{MyStrToMoney(std::string(facture.Montant)), facture.Reste,
                                        std::string(*facture.Societe)};
                    },
                    Result, Unreadable);
            }
        }
        return;
    }
    // The fields of each invoice are read under its own client, not paired by position across
    // whole-ledger lists: an invoice missing one field cannot shift the others' fields.
    const std::vector<std::string> codes = LedgerFields(
        fStore.Get("clients.client.factures.facture.status_comptable=" + EscapedKey(Status) + "..code", -1));
    // Progress counts invoices here, but clients in the walk above.
    fConsole.SetProgressMax(static_cast<int>(codes.size()));
    for (size_t j = 0; j < codes.size(); ++j) {
        fConsole.SetProgress(static_cast<int>(j));
        GiveWay();
        const std::string& code = codes[j];
        const std::string client = fStore.Get(FactureOwnerPath(code), 1);
        const std::string facture = FacturePath(client, code);
        AppendFacture(
            Status, code, client, fStore.Get(facture + ".date", 1),
            [&] {
                const TMoney montant = MyStrToMoney(fStore.Get(facture + ".montant_ttc", 1));
                const TMoney reste = Debts.ResteDuSurFacture(code);
                return TAmounts{montant, reste, fStore.Get(facture + ".societe", 1)};
            },
            Result, Unreadable);
    }
}

std::string TFacturesParEcheance::BuildFacturesParEcheance() {
    // One snapshot serves both passes.
    const TDebtSnapshot debts(fStore, fDebts);
    std::string result;
    std::string unreadable;
    AppendFactures("due", debts, result, unreadable);
    AppendFactures("partiel", debts, result, unreadable);
    if (!unreadable.empty()) {
        M.Warning("TKestrune_Form.BuildFacturesParEcheance : date illisible, factures non listees :",
                  unreadable);
    }
    fConsole.Changed();
    // Drops the ";" that ends the last line.
    return SM.RemoveCharsFromEnd(result, 1);
}
