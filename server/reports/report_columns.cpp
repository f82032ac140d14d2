#include "report_columns.h"

#include <algorithm>
#include <cmath>

#include "lstring_manager_unit.h"
#include "lutils_unit.h"

std::string EurosText(double Euros) {
    return SM.FormatRealString(FloatToStr(Euros), ',', 2, ' ');
}

std::string FCFAText(double Euros) {
    return SM.FormatIntegerString(std::to_string(EurosToFCFA(Euros)), ' ');
}

std::string ColumnPadding(const std::string& Amount, int Width) {
    const auto blanks = static_cast<int>(std::count(Amount.begin(), Amount.end(), ' '));
    const int weight = 2 * static_cast<int>(Amount.size()) - blanks;
    return weight < Width ? std::string(static_cast<size_t>(Width - weight), ' ') : "";
}

std::string EurosInWords(double Euros) {
    // Rounded like every amount, so the words state the numeric total printed above them.
    const auto cents = static_cast<int64_t>(std::nearbyint(static_cast<long double>(Euros) * 100));
    return SM.MyUpperCase(SM.IntegerToText(cents / 100)) + " EUROS " + std::to_string(cents % 100) + ".";
}
