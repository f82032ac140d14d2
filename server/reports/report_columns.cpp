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
    // Rounded like every amount, so the words state the numeric total printed above them. The words
    // know no minus: a credit is stated as its size, then as the client's.
    const auto cents = static_cast<int64_t>(std::nearbyint(static_cast<long double>(Euros) * 100));
    const int64_t size = cents < 0 ? -cents : cents;
    return SM.MyUpperCase(SM.IntegerToText(size / 100)) + " EUROS " + std::to_string(size % 100) +
           (cents < 0 ? " EN VOTRE FAVEUR." : ".");
}
