#include "balance_agee_table.h"

#include "balance_agee.h"
#include "report_columns.h"

namespace {

using TAmountText = std::string (*)(double);

std::vector<std::string> Row(const std::string& Code, const std::string& Societe, const TAgedAmounts& Amounts,
                             TAmountText Text) {
    std::vector<std::string> row{Code, Societe};
    for (const double amount : Amounts.Columns) {
        row.push_back(Text(amount));
    }
    row.push_back(Text(Amounts.Total()));
    return row;
}

} // namespace

TTextTable BalanceAgeeTable(const TAgedBalance& Balance) {
    TTextTable table{{"code", "societe"}};
    table.front().insert(table.front().end(), AgeColumnTitles.begin(), AgeColumnTitles.end());
    table.front().push_back("total");
    for (const TAgedClient& client : Balance.Clients) {
        table.push_back(Row(client.Code, client.Societe, client.Euros, AgedAmountText));
        if (client.FCFA) {
            table.push_back(Row("", "FCFA", client.Euros, FCFAText));
        }
    }
    table.push_back(Row("TOTAL", "", Balance.Totals, AgedAmountText));
    return table;
}
