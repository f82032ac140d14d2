/*
 * Builds one semicolon-separated string from the client codes in the store and a debt snapshot,
 * moving the progress bar and giving way to other work once per client.
 */
#include "situations.h"

#include "kestrune_console.h"
#include "ldebug_unit.h"
#include "ledger/debt_snapshot.h"
#include "ledger/debts.h"
#include "ledger/ledger_paths.h"
#include "lgive_way.h"
#include "lstring_manager_unit.h"
#include "lxmldbmanager_unit.h"

std::string TSituations::BuildSituations() {
    DM.DeclareBegin("TKestrune_Form.BuildSituations");
    const std::vector<std::string> clients = LedgerFields(fStore.Get("clients.client.code", -1));
    fConsole.SetProgressMax(static_cast<int>(clients.size()));
    // Taken once before the loop, so the filter, the invoice list and the remainders all come from
    // the same snapshot.
    const TDebtSnapshot debts(fStore, fDebts);
    std::string result;
    for (size_t i = 0; i < clients.size(); ++i) {
        fConsole.SetProgress(static_cast<int>(i));
        GiveWay();
        const std::string& client = clients[i];
        // A credit, being below zero, is left out just like a zero debt.
        if (debts.DetteClient(client) <= TMoney()) {
            continue;
        }
        result += client + ';';
        for (const TOpenFacture& facture : debts.OpenFactures(client)) {
            result += facture.Code + ';' + facture.Date + ';' + facture.Montant + ';' + facture.Status + ';';
            // The status tells the reader whether this fifth field follows.
            if (facture.Status == "partiel") {
                result += debts.ResteDuSurFacture(facture.Code).Text() + ';';
            }
        }
    }
    // Each field was written with its own semicolon, so the last one is surplus.
    result = SM.RemoveCharsFromEnd(result, 1);
    DM.DeclareEnd("TKestrune_Form.BuildSituations");
    return result;
}
