/*
 * Does exact euro arithmetic on a 64-bit count of millionths, and converts it to and from text,
 * cents, whole euros and CFA francs. Each operation that could outgrow 64 bits is worked out in
 * 128 bits and then narrowed, with Saturated clamping sums and products. Rounding goes through
 * RoundedQuotient, so ties are settled alike when reading, converting and writing. FromText
 * returns nothing for a refused text, which MyStrToMoney turns into an error message and a zero
 * amount.
 */
#include "lmoney.h"

#include <algorithm>
#include <limits>

#include "lstring_manager_unit.h"
#include "ltrace_unit.h"

namespace {

// Products and quotients of amounts need more than 64 bits on the way.
__extension__ typedef __int128 TWide;

constexpr int64_t Lowest = std::numeric_limits<int64_t>::min();
constexpr int64_t Highest = std::numeric_limits<int64_t>::max();
constexpr int ScaleDigits = 6;
// CFA francs per thousand euros: the parity 655,957 exactly.
constexpr int64_t FCFAPerThousandEuros = 655'957;

int64_t Saturated(TWide Value) {
    if (Value > Highest) {
        return Highest;
    }
    return Value < Lowest ? Lowest : static_cast<int64_t>(Value);
}

// Numerator / Denominator (positive) rounded to the nearest integer, halves to the even one.
TWide RoundedQuotient(TWide Numerator, TWide Denominator) {
    // Division truncates toward zero and the remainder takes the numerator's sign. The direction
    // must come from the numerator, as the quotient may be 0: -7/10 gives 0, then -1. On ties,
    // -25/10 stays -2 and -35/10 becomes -4.
    TWide quotient = Numerator / Denominator;
    const TWide remainder = Numerator % Denominator;
    const TWide twice = 2 * (remainder < 0 ? -remainder : remainder);
    const int direction = Numerator < 0 ? -1 : 1;
    if (twice > Denominator || (twice == Denominator && quotient % 2 != 0)) {
        quotient += direction;
    }
    return quotient;
}

TWide PowerOfTen(int Exponent) {
    TWide power = 1;
    for (int i = 0; i < Exponent; ++i) {
        power *= 10;
    }
    return power;
}

// Value must not be negative. The loop runs at least once, so zero gives "0" and not an empty
// text.
std::string Digits(TWide Value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(Value % 10)));
        Value /= 10;
    } while (Value > 0);
    return digits;
}

std::string Grouped(const std::string& Digits, char Thousands) {
    if (Thousands == 0) {
        return Digits;
    }
    std::string grouped;
    for (size_t i = 0; i < Digits.size(); ++i) {
        // Counts the digits still to come, so groups form from the right: "1234567" is split
        // before the 2 and the 5. The test on i prevents a leading separator in "123456".
        if (i > 0 && (Digits.size() - i) % 3 == 0) {
            grouped += Thousands;
        }
        grouped += Digits[i];
    }
    return grouped;
}

} // namespace

std::optional<TMoney> TMoney::FromText(std::string_view Text) {
    // The parsing below does not check characters again: it relies on this test for a non-empty
    // text of digits with at most a sign and a mark.
    if (!SM.IsAReal(std::string(Text))) {
        return std::nullopt;
    }
    const bool negative = Text.front() == '-';
    Text.remove_prefix(negative ? 1 : 0);
    const size_t mark = Text.find_first_of(".,");
    const std::string_view whole = Text.substr(0, mark);
    const std::string_view decimals = mark == std::string_view::npos ? "" : Text.substr(mark + 1);
    // Leading zeros are refused by the recogniser: more digits than the largest amount has is too much.
    if (whole.size() > 13) {
        return std::nullopt;
    }
    TWide value = 0;
    for (const char digit : whole) {
        value = value * 10 + (digit - '0');
    }
    if (value > LargestEuros) {
        return std::nullopt;
    }
    // The decimals as a fraction of 10^n: exact, then rounded to millionths once.
    TWide fraction = 0;
    // Thirty digits keep the fraction below 10^30, well within 128 bits; later ones are dropped.
    const size_t kept = std::min<size_t>(decimals.size(), 30);
    for (size_t i = 0; i < kept; ++i) {
        fraction = fraction * 10 + (decimals[i] - '0');
    }
    const int places = static_cast<int>(kept);
    TWide millionths = value * Scale;
    // "12,34" has two places, so 34 is multiplied by 10^4 to give 340000 millionths. With seven
    // places, "0,0000015" becomes 15/10 and rounds to 2.
    if (places <= ScaleDigits) {
        millionths += fraction * PowerOfTen(ScaleDigits - places);
    } else {
        millionths += RoundedQuotient(fraction, PowerOfTen(places - ScaleDigits));
    }
    // Tested again because decimals can pass the limit that the whole part only reached, as in
    // 9000000000000,5. The sign is applied afterwards, so both ends have the same limit.
    if (millionths > TWide(LargestEuros) * Scale) {
        return std::nullopt;
    }
    return TMoney(static_cast<int64_t>(negative ? -millionths : millionths));
}

TMoney TMoney::operator+(TMoney Other) const {
    // Widening one operand first makes the whole sum 128-bit; adding the two 64-bit values
    // directly could overflow before Saturated sees them.
    return TMoney(Saturated(TWide(fMillionths) + Other.fMillionths));
}

TMoney TMoney::operator-(TMoney Other) const {
    return TMoney(Saturated(TWide(fMillionths) - Other.fMillionths));
}

TMoney TMoney::operator*(int64_t Factor) const {
    return TMoney(Saturated(TWide(fMillionths) * Factor));
}

TMoney TMoney::TruncatedToTheCent() const {
    constexpr int64_t PerCent = Scale / 100;
    // Integer division truncates toward zero, as the truncation asks.
    return TMoney(fMillionths / PerCent * PerCent);
}

int64_t TMoney::RoundedCents() const {
    return static_cast<int64_t>(RoundedQuotient(fMillionths, Scale / 100));
}

int64_t TMoney::RoundedEuros() const {
    return static_cast<int64_t>(RoundedQuotient(fMillionths, Scale));
}

int64_t TMoney::FCFA() const {
    // Multiplies before dividing, so rounding happens once: one euro is 655957000000 / 10^9, which
    // gives 656.
    return Saturated(RoundedQuotient(TWide(fMillionths) * FCFAPerThousandEuros, TWide(Scale) * 1000));
}

std::string TMoney::FixedText(int NbDec, char Thousands) const {
    NbDec = std::clamp(NbDec, 0, ScaleDigits);
    const TWide unit = PowerOfTen(ScaleDigits - NbDec);
    // Rounds the whole amount before splitting it, so a carry reaches the euros: 1,999999 to two
    // decimals is 200 hundredths, "2,00". The sign is taken from the rounded value, so -0,004
    // gives "0,00".
    const TWide rounded = RoundedQuotient(fMillionths, unit);
    const TWide size = rounded < 0 ? -rounded : rounded;
    const TWide power = PowerOfTen(NbDec);
    std::string text = (rounded < 0 ? "-" : "") + Grouped(Digits(size / power), Thousands);
    if (NbDec > 0) {
        const std::string fraction = Digits(size % power);
        // Pads on the left, since Digits drops leading zeros: for 12,05 the remainder 5 becomes
        // "05".
        text += DecimalSeparator + std::string(static_cast<size_t>(NbDec) - fraction.size(), '0') + fraction;
    }
    return text;
}

std::string TMoney::Text(int NbDec) const {
    std::string text = FixedText(NbDec);
    // Zeros are stripped only while a comma is present; otherwise "100" written without decimals
    // would shrink to "1".
    while (text.find(DecimalSeparator) != std::string::npos && text.back() == '0') {
        text.pop_back();
    }
    if (text.back() == DecimalSeparator) {
        text.pop_back();
    }
    return text;
}

TMoney MyStrToMoney(const std::string& TheStr) {
    if (const std::optional<TMoney> value = TMoney::FromText(TheStr)) {
        return *value;
    }
    // The message the workstations' operators know, the mark written as the process writes it.
    M.Error("TStringManager.MyStrToFloat : " + SM.TransformePointEnVirgule(TheStr) +
            (SM.IsAReal(TheStr) ? " is out of range" : " is not a real"));
    return {};
}
