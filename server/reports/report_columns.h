#pragma once
// The amount texts and the column padding shared by the printable reports.
#include <string>

#include "lmoney.h"

// "1 234,56": two decimals, a decimal comma, thousands separated by blanks.
std::string EurosText(TMoney Euros);
// The amount in CFA francs, rounded to the unit, thousands separated by blanks.
std::string FCFAText(TMoney Euros);
// The blanks that right-align Amount in a column of Width, in the proportional face: a blank counts
// one, any other character two. None when the amount is too wide for the column.
std::string ColumnPadding(const std::string& Amount, int Width);
// "MILLE DEUX CENT TRENTE-QUATRE EUROS 56.": the amount rounded to the cent, the euros in French
// words in capitals ("UN EURO", "UN MILLION D'EUROS"), then the cents as a number. A credit (a negative
// amount) is stated by its size and marked as owed to the client: "CINQUANTE EUROS 25 EN VOTRE FAVEUR."
std::string EurosInWords(TMoney Euros);
