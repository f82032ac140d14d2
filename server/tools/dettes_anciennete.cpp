/*
 * Writes the open invoices of the clients in debt, line by line as they are found. Run takes one
 * debt snapshot for the whole pass, uses it to pass over clients who owe nothing, then hands it to
 * WriteOpenFactures, which reads status and date from the store but the amount from that same
 * snapshot.
 */
#include "dettes_anciennete.h"

#include "kestrune_console.h"
#include "ledger/debt_snapshot.h"
#include "ledger/debts.h"
#include "ledger/ledger_paths.h"
#include "ltrace_unit.h"
#include "ltypes_unit.h"
#include "lxmldbmanager_unit.h"
#include "reports/report_columns.h"

TDettesAnciennete::TDettesAnciennete(const TXMLDBManager& Store, const TDebts& Debts,
                                     const TListOfPairOfStrings& ClientsData, TToolOutput Output)
    : fStore(Store), fDebts(Debts), fClientsData(ClientsData), fOutput(std::move(Output)) {}

void TDettesAnciennete::Run() {
    const int count = fClientsData.GetCount();
    fOutput.Console.SetProgressMax(count);
    const TDebtSnapshot debts(fStore, fDebts);
    for (int i = 0; i < count; ++i) {
        fOutput.Console.SetProgress(i);
        const std::string& C = fClientsData.GetItem(i)->Key;
        if (debts.DetteClient(C) > TMoney()) {
            WriteOpenFactures(C, debts);
        }
    }
}

void TDettesAnciennete::WriteOpenFactures(const std::string& C, const TDebtSnapshot& Debts) {
    for (const std::string& F : LedgerFields(fStore.Get(FactureCodesPath(C), -1))) {
        const std::string H = FacturePath(C, F);
        const std::string status = fStore.Get(H + ".status_comptable", 1);
        const std::string date = fStore.Get(H + ".date", 1);
        // An invoice with another status gets no line, even if the snapshot still shows an amount
        // due on it.
        if (status == "partiel" || status == "due") {
            fOutput.WriteLine(TMessenger::Join(C, F, date, EurosText(Debts.ResteDuSurFacture(F))));
        }
    }
}
