#include "report_columns.h"

#include <algorithm>

#include "lstring_manager_unit.h"

std::string EurosText(TMoney Euros) {
    return Euros.FixedText(2, ' ');
}

std::string FCFAText(TMoney Euros) {
    return SM.FormatIntegerString(std::to_string(Euros.FCFA()), ' ');
}

std::string ColumnPadding(const std::string& Amount, int Width) {
    const auto blanks = static_cast<int>(std::count(Amount.begin(), Amount.end(), ' '));
    const int weight = 2 * static_cast<int>(Amount.size()) - blanks;
    return weight < Width ? std::string(static_cast<size_t>(Width - weight), ' ') : "";
}

namespace {

// "EURO" after zero and one, "D'EUROS" right after "MILLION(S)" or "MILLIARD(S)", "EUROS" otherwise.
std::string EuroNoun(const std::string& Words, int64_t Euros) {
    if (Euros < 2) {
        return "EURO";
    }
    for (const char* noun : {"MILLION", "MILLIONS", "MILLIARD", "MILLIARDS"}) {
        if (Words == noun || Words.ends_with(std::string(" ") + noun)) {
            return "D'EUROS";
        }
    }
    return "EUROS";
}

} // namespace

std::string EurosInWords(TMoney Euros) {
    // Rounded like every amount, so the words state the numeric total printed above them. The words
    // know no minus: a credit is stated as its size, then as the client's.
    const int64_t cents = Euros.RoundedCents();
    const int64_t size = cents < 0 ? -cents : cents;
    const std::string words = SM.MyUpperCase(SM.IntegerToText(size / 100));
    return words + ' ' + EuroNoun(words, size / 100) + ' ' + std::to_string(size % 100) +
           (cents < 0 ? " EN VOTRE FAVEUR." : ".");
}
