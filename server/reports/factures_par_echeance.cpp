#include "factures_par_echeance.h"

#include "kestrune_console.h"
#include "ledger/debts.h"
#include "ledger/ledger_paths.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"
#include "lutils_unit.h"
#include "lxmldbmanager_unit.h"

namespace {

std::string Amount(double Value) {
    return SM.FormatRealString(Value, ',', 2);
}

// A "due" invoice shows what is left of its amount when a payment has been made against it anyway.
std::string AmountText(const std::string& Status, double Reste, double Montant) {
    if (Reste == Montant || Status != "due") {
        return Amount(Reste);
    }
    return Amount(Reste) + '/' + Amount(Montant);
}

} // namespace

void TFacturesParEcheance::AppendFactures(const std::string& Status, std::string& Result,
                                          std::string& Unreadable) {
    // The fields of each invoice are read under its own client, not paired by position across
    // whole-ledger lists: an invoice missing one field cannot shift the others' fields.
    const std::vector<std::string> codes = LedgerFields(
        fStore.Get("clients.client.factures.facture.status_comptable=" + EscapedKey(Status) + "..code", -1));
    fConsole.SetProgressMax(static_cast<int>(codes.size()));
    for (size_t j = 0; j < codes.size(); ++j) {
        fConsole.SetProgress(static_cast<int>(j));
        const std::string& code = codes[j];
        const std::string client = fStore.Get(FactureOwnerPath(code), 1);
        const std::string facture = FacturePath(client, code);
        const auto date = TryStrToDate(fStore.Get(facture + ".date", 1));
        if (!date) {
            Unreadable += (Unreadable.empty() ? "" : ";") + code;
            continue;
        }
        const double montant = SM.MyStrToFloat(fStore.Get(facture + ".montant_ttc", 1));
        const double reste = fDebts.ResteDuSurFacture(code);
        Result += DateToStr(GetEcheance(*date, "30jours")) + ';' +
                  SM.ReducePharmacyName(fStore.Get(facture + ".societe", 1)) + ';' + code + ';' +
                  AmountText(Status, reste, montant) + ';' + client + ';';
    }
}

std::string TFacturesParEcheance::BuildFacturesParEcheance() {
    std::string result;
    std::string unreadable;
    AppendFactures("due", result, unreadable);
    AppendFactures("partiel", result, unreadable);
    if (!unreadable.empty()) {
        M.Warning("TKestrune_Form.BuildFacturesParEcheance : date illisible, factures non listees :",
                  unreadable);
    }
    fConsole.Changed();
    return SM.RemoveCharsFromEnd(result, 1);
}
