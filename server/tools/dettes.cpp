/*
 * Joins the client base with the ledger: Table makes one row of text cells for each client that
 * has invoices, and Run writes the rows as CSV or aligned lines. One debt snapshot, taken before
 * the loop, serves all the rows.
 */
#include "dettes.h"

#include "client_base.h"
#include "kestrune_console.h"
#include "ledger/debt_snapshot.h"
#include "lstring_manager_unit.h"
#include "ltypes_unit.h"
#include "mail/client_account.h"
#include "mail/days_to_pay.h"
#include "reports/report_columns.h"
#include "text_table_lines.h"

namespace {

// Code and company come from outside; the figures are ours.
constexpr size_t TextColumns = 2;

// No average gives an empty cell, since a 0 would read as payment on the day of the invoice.
std::string DaysText(const std::optional<double>& Days) {
    return Days ? SM.FormatRealString(*Days, ',', 1) : "";
}

} // namespace

TDettes::TDettes(const TXMLDBManager& Store, const TDebts& Debts, const TClientBase& Clients,
                 TToolOutput Output)
    : fStore(Store), fDebts(Debts), fClients(Clients), fOutput(std::move(Output)) {}

std::vector<std::vector<std::string>> TDettes::Table() {
    std::vector<std::vector<std::string>> table = {
        {"Code", "Societe", "Dette", "Score", "Delai moyen (jours)", "Payees en retard"}};
    const TListOfPairOfStrings& clients = fClients.ClientsData();
    const TDebtSnapshot debts(fStore, fDebts);
    fOutput.Console.SetProgressMax(clients.GetCount());
    for (int i = 0; i < clients.GetCount(); ++i) {
        fOutput.Console.SetProgress(i);
        const TPairOfStrings& client = *clients.GetItem(i);
        // A client skipped here still counts in the progress, whose maximum is the size of the
        // client base, not the number of rows.
        if (!debts.HasFactures(client.Key)) {
            continue;
        }
        // Read once for both the debt and the payment delays, so that the two figures of a row
        // rest on the same account.
        const TClientAccount account = ReadClientAccount(fStore, debts, client.Key);
        const TDaysToPay days = DaysToPayOf(account);
        table.push_back({client.Key, SM.GetField(client.Value, 1, ';'), EurosText(account.Dette),
                         std::to_string(debts.ScoreClientStrict(client.Key)), DaysText(days.AverageDays),
                         std::to_string(days.PaidLate)});
    }
    return table;
}

void TDettes::Run(bool Csv) {
    const std::vector<std::vector<std::string>> table = Table();
    for (const std::string& line : Csv ? CsvLines(table, TextColumns) : AlignedLines(table, TextColumns)) {
        fOutput.WriteLine(line);
    }
}
