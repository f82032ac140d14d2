#pragma once
// The aged receivables as a table of texts, for people to read: the window's table and the tool's
// text table or CSV.
#include <string>
#include <vector>

struct TAgedBalance;

using TTextTable = std::vector<std::vector<std::string>>;

// A header row (code, company, the six columns, total), one row per client with its amounts as the
// grids write them, under a client of an FCFA country a row "FCFA" of the same amounts in CFA
// francs, then the row of the totals.
TTextTable BalanceAgeeTable(const TAgedBalance& Balance);
