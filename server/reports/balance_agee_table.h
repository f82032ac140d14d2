#pragma once
// The aged receivables as a table of texts: the window's table and the tool's text table or CSV.
#include <string>
#include <vector>

#include "report_columns.h"

struct TAgedBalance;

using TTextTable = std::vector<std::vector<std::string>>;
// How the table writes an amount in euros: EurosText, as the statements do, for people to read;
// AgedAmountText, as BALANCEAGEE does, for a spreadsheet.
using TEurosText = std::string (*)(TMoney Euros);

// A header row (code, company, the six columns, total), one row per client with its amounts, under a
// client of an FCFA country a row "FCFA" of the same amounts in CFA francs, then the row of the
// totals.
TTextTable BalanceAgeeTable(const TAgedBalance& Balance, TEurosText Euros = EurosText);
