/*
 * Lays a computed balance out as rows of text, in the order of its clients. Header and rows both
 * go through the age columns in array order, so every row has the same nine cells.
 */
#include "balance_agee_table.h"

#include "balance_agee.h"
#include "report_columns.h"

namespace {

std::vector<std::string> Row(const std::string& Code, const std::string& Societe, const TAgedAmounts& Amounts,
                             TEurosText Text) {
    std::vector<std::string> row{Code, Societe};
    for (const TMoney amount : Amounts.Columns) {
        row.push_back(Text(amount));
    }
    row.push_back(Text(Amounts.Total()));
    return row;
}

} // namespace

TTextTable BalanceAgeeTable(const TAgedBalance& Balance, TEurosText Euros) {
    TTextTable table{{"code", "societe"}};
    table.front().insert(table.front().end(), AgeColumnTitles.begin(), AgeColumnTitles.end());
    table.front().push_back("total");
    for (const TAgedClient& client : Balance.Clients) {
        table.push_back(Row(client.Code, client.Societe, client.Euros, Euros));
        // Converts the same euro amounts through FCFAText; the row only repeats its client's and
        // adds nothing to the totals.
        if (client.FCFA) {
            table.push_back(Row("", "FCFA", client.Euros, FCFAText));
        }
    }
    table.push_back(Row("TOTAL", "", Balance.Totals, Euros));
    return table;
}
