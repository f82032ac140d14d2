// Value recognisers, the tolerant conversions (either '.' or ',' as decimal mark), amount formatting and
// the type-aware ordering of SM.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include "lregex_unit.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"

namespace {

bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}

// After the whole part: a decimal mark, either one, and at least one digit to the end.
bool IsDecimalPart(std::string_view Text) {
    return Text.size() > 1 && (Text[0] == '.' || Text[0] == ',') &&
           std::all_of(Text.begin() + 1, Text.end(), IsDigit);
}

// "0"; or an optional minus, a whole part without a leading zero unless it is the zero alone, and an
// optional decimal part, which the zero alone must have once it carries the minus. Read by hand: every
// amount of the ledger passes here whenever a debt is computed.
bool IsRealText(std::string_view Text) {
    const std::string_view number = Text.substr(!Text.empty() && Text[0] == '-' ? 1 : 0);
    if (number.empty() || !IsDigit(number[0])) {
        return false;
    }
    if (number[0] == '0') {
        return (number.size() == 1 && number.size() == Text.size()) || IsDecimalPart(number.substr(1));
    }
    const size_t whole = std::find_if_not(number.begin(), number.end(), IsDigit) - number.begin();
    return whole == number.size() || IsDecimalPart(number.substr(whole));
}

// The CIP key: digit k (1-based) weighs k + 1; ((sum mod 11) mod 10) is the last digit.
bool CipKeyIsValid(const std::string& ST, size_t Length) {
    const std::string digits = TrimBlanksAndControls(ST);
    if (digits.size() != Length || !SM.IsAIntegerSerie(digits)) {
        return false;
    }
    int sum = 0;
    for (size_t k = 0; k + 1 < Length; ++k) {
        sum += static_cast<int>(k + 2) * (digits[k] - '0');
    }
    return sum % 11 % 10 == digits[Length - 1] - '0';
}

// The value of a text of digits with an optional leading '-'; the caller has recognised it and it
// holds at most 18 characters, so it fits.
int64_t IntegerValue(const std::string& Text) {
    int64_t value = 0;
    std::from_chars(Text.data(), Text.data() + Text.size(), value);
    return value;
}

template <typename T> int Sign(const T& A, const T& B) {
    return A < B ? -1 : (B < A ? 1 : 0);
}

long double PowerOfTen(int NbDec) {
    return std::pow(10.0L, static_cast<long double>(NbDec));
}

// R(Value · 10^NbDec): the product formed in extended precision and rounded to the nearest, ties to
// the even neighbour, on the binary value (so 2.675 gives 267 and 0.125 gives 12).
long double ScaledAndRounded(double Value, int NbDec) {
    return std::nearbyint(static_cast<long double>(Value) * PowerOfTen(NbDec));
}

// The decimal text of a whole long double value, however large.
std::string WholeText(long double Whole) {
    const int length = std::snprintf(nullptr, 0, "%.0Lf", Whole);
    std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.0Lf", Whole);
    text.pop_back();
    return text;
}

// The document-number kinds (credit note, quotation, invoice, FA0, split invoice) that order by their
// number from the third character on.
bool SameNumberedPieceKind(const std::string& ST1, const std::string& ST2) {
    using TRecogniser = bool (TStringManager::*)(const std::string&) const;
    constexpr TRecogniser Kinds[] = {&TStringManager::IsAAvoirNumber, &TStringManager::IsADevisNumber,
                                     &TStringManager::IsAFactureNumber, &TStringManager::IsAFactureFANumber,
                                     &TStringManager::IsAFactureScissionNumber};
    for (const TRecogniser kind : Kinds) {
        if ((SM.*kind)(ST1) && (SM.*kind)(ST2)) {
            return true;
        }
    }
    return false;
}

} // namespace

// --- Recognisers ---

bool TStringManager::IsADate(const std::string& ST) const {
    return MatchesRegExp(TRegExp::Date, ST);
}
bool TStringManager::IsAReal(const std::string& ST) const {
    return IsRealText(ST);
}
bool TStringManager::IsAInteger(const std::string& ST) const {
    return ST.size() <= 18 && MatchesRegExp(TRegExp::Integer, ST);
}
bool TStringManager::IsAIntegerSerie(const std::string& ST) const {
    return MatchesRegExp(TRegExp::IntegerSerie, ST);
}
bool TStringManager::IsAnEmailAddress(const std::string& ST) const {
    return MatchesRegExp(TRegExp::EmailAddress, ST);
}
bool TStringManager::IsATelephoneNumber(const std::string& ST) const {
    return MatchesRegExp(TRegExp::Telephone, ST);
}
bool TStringManager::IsAFactureNumber(const std::string& ST) const {
    return MatchesRegExp(TRegExp::Facture, ST);
}
bool TStringManager::IsAFactureFANumber(const std::string& ST) const {
    return MatchesRegExp(TRegExp::FactureFA, ST);
}
bool TStringManager::IsAFactureScissionNumber(const std::string& ST) const {
    return MatchesRegExp(TRegExp::FactureScission, ST);
}
bool TStringManager::IsAAvoirNumber(const std::string& ST) const {
    return MatchesRegExp(TRegExp::Avoir, ST);
}
bool TStringManager::IsADevisNumber(const std::string& ST) const {
    return MatchesRegExp(TRegExp::Devis, ST);
}
bool TStringManager::IsADevisDENumber(const std::string& ST) const {
    return MatchesRegExp(TRegExp::DevisDE, ST);
}
bool TStringManager::IsABoolean(const std::string& ST) const {
    return MatchesRegExp(TRegExp::Boolean, ST);
}
bool TStringManager::IsACorrectSocieteName(const std::string& ST) const {
    return MatchesRegExp(TRegExp::Societe, ST);
}
bool TStringManager::IsACorrectContactName(const std::string& ST) const {
    return MatchesRegExp(TRegExp::Contact, ST);
}
bool TStringManager::IsACorrectIdCee(const std::string& ST) const {
    return MatchesRegExp(TRegExp::IdCee, ST);
}
bool TStringManager::IsACip(const std::string& ST) const {
    return IsACip7(ST) || IsACip13(ST);
}
bool TStringManager::IsACip7(const std::string& ST) const {
    return CipKeyIsValid(ST, 7);
}
bool TStringManager::IsACip13(const std::string& ST) const {
    return CipKeyIsValid(ST, 13);
}
bool TStringManager::IsAEcheance(const std::string& AEcheance) const {
    return AEcheance == "comptant" || AEcheance == "30jours";
}

// --- Conversions ---

namespace {
// Either mark is accepted whatever the regional settings: turn it into the process one.
std::string WithProcessDecimalMark(const std::string& Text) {
    return DecimalSeparator == ',' ? SM.TransformePointEnVirgule(Text) : SM.TransformeVirguleEnPoint(Text);
}
} // namespace

double TStringManager::MyStrToFloat(const std::string& TheStr) const {
    if (const std::optional<double> value = TryMyStrToFloat(TheStr)) {
        return *value;
    }
    M.Error("TStringManager.MyStrToFloat : " + WithProcessDecimalMark(TheStr) + " is not a real");
    return 0;
}

std::optional<double> TStringManager::TryMyStrToFloat(const std::string& TheStr) const {
    if (!IsRealText(TheStr)) {
        return std::nullopt;
    }
    // A recognised real is a plain decimal, which from_chars reads to the same nearest double as the
    // C library; a value beyond the range of a double is left to the C library's own answer.
    std::string text = TheStr;
    std::replace(text.begin(), text.end(), ',', '.');
    double value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc()) {
        return value;
    }
    return TryStrToFloat(WithProcessDecimalMark(TheStr)).value_or(0);
}

std::optional<int64_t> WholeNumber(const std::string& Text) {
    if (!SM.IsAInteger(Text)) {
        return std::nullopt;
    }
    return IntegerValue(Text);
}

std::optional<int32_t> WholeNumber32(const std::string& Text) {
    const std::optional<int64_t> value = WholeNumber(Text);
    if (value && *value >= std::numeric_limits<int32_t>::min() &&
        *value <= std::numeric_limits<int32_t>::max()) {
        return static_cast<int32_t>(*value);
    }
    return std::nullopt;
}

int32_t TStringManager::MyStrToInt(const std::string& TheStr) const {
    // An integer of up to 18 characters is recognised, but the result holds 32 bits: a value outside
    // them is as unusable as a text that is no integer, and gets the same warning and 0 rather than a
    // silently wrapped number.
    if (const std::optional<int32_t> value = WholeNumber32(TheStr)) {
        return *value;
    }
    M.Warning("TStringManager.MyStrToInt : " + TheStr + " is not an integer");
    return 0;
}

TDateTime TStringManager::MyStrToDate(const std::string& TheDate, const std::string& TheFormat) const {
    const auto partAt = [&](const std::string& Marker) {
        const int pos = MyStrPos(Marker, TheFormat);
        return MyStrCopy(TheDate, pos, pos + static_cast<int>(Marker.size()) - 1);
    };
    const std::string year = partAt("aaaa");
    const std::string month = partAt("mm");
    const std::string day = partAt("jj");
    if (IsAIntegerSerie(year) && IsAIntegerSerie(month) && IsAIntegerSerie(day)) {
        // At most four and two digits: the values fit; TryEncodeDate checks the ranges and the calendar.
        const auto date = TryEncodeDate(std::stoi(year), std::stoi(month), std::stoi(day));
        if (date) {
            return *date;
        }
    }
    M.Error("erreur encodage date : ", TheDate);
    return 0;
}

// --- Formatting ---

std::string TStringManager::FormatRealString(const std::string& TheString, char Sep, int NbDec) const {
    std::string text = TheString;
    if (Sep == ',') {
        text = TransformePointEnVirgule(text);
    } else if (Sep == '.') {
        text = TransformeVirguleEnPoint(text);
    }
    // Only a real with more decimals than asked is rounded; anything else is left as it stands.
    if (!IsAReal(text) || text.find(Sep) == std::string::npos ||
        static_cast<long long>(GetField(text, 2, Sep).size()) <= NbDec) {
        return text;
    }
    const long double rounded = ScaledAndRounded(MyStrToFloat(text), NbDec);
    return FloatToStr(static_cast<double>(rounded / PowerOfTen(NbDec)));
}

std::string TStringManager::FormatRealString(double TheReal, char Sep, int NbDec) const {
    return FormatRealString(FloatToStr(TheReal), Sep, NbDec);
}

std::string TStringManager::FormatRealString(const std::string& TheString, char Sep, int NbDec,
                                             char MilliersSeparator) const {
    const double value = MyStrToFloat(TheString);
    const long double scaled = ScaledAndRounded(value, NbDec);
    if (!std::isfinite(scaled)) {
        // A real too large for a double: there are no digits to group.
        return FloatToStr(value);
    }
    // The whole part and the fraction come from the one rounded integer |v|·10^NbDec, kept in extended
    // precision rather than 32 bits, so amounts of 2^31 and more print right (exactly up to 2^64).
    const long double magnitude = std::fabs(scaled);
    const std::string sign = scaled < 0 ? "-" : "";
    if (NbDec <= 0) {
        return sign +
               FormatIntegerString(WholeText(std::trunc(magnitude / PowerOfTen(NbDec))), MilliersSeparator);
    }
    const long double scale = PowerOfTen(NbDec);
    const long double fraction = std::fmod(magnitude, scale);
    const std::string whole =
        FormatIntegerString(WholeText((magnitude - fraction) / scale), MilliersSeparator);
    std::string fractionText = WholeText(fraction);
    fractionText.insert(
        0, static_cast<size_t>(NbDec) - std::min(fractionText.size(), static_cast<size_t>(NbDec)), '0');
    return sign + whole + Sep + fractionText;
}

std::string TStringManager::FormatIntegerString(const std::string& TheString, char MilliersSeparator) const {
    if (TheString.empty()) {
        return "";
    }
    const bool negative = TheString[0] == '-';
    std::string rest = negative ? TheString.substr(1) : TheString;
    std::string result;
    while (rest.size() > 3) {
        result = MilliersSeparator + rest.substr(rest.size() - 3) + result;
        rest.resize(rest.size() - 3);
    }
    return (negative ? "-" : "") + rest + result;
}

// --- Comparison ---

int TStringManager::CompareStringsWithTypeDetection(const std::string& ST1, const std::string& ST2) const {
    if (ST1 == ST2) {
        return 0;
    }
    if (IsAInteger(ST1) && IsAInteger(ST2)) {
        return Sign(IntegerValue(ST1), IntegerValue(ST2));
    }
    if (IsAReal(ST1) && IsAReal(ST2)) {
        return Sign(MyStrToFloat(ST1), MyStrToFloat(ST2));
    }
    if (IsADate(ST1) && IsADate(ST2)) {
        return Sign(MyStrToDate(ST1, "jj/mm/aaaa"), MyStrToDate(ST2, "jj/mm/aaaa"));
    }
    if (SameNumberedPieceKind(ST1, ST2)) {
        return Sign(IntegerValue(ST1.substr(2)), IntegerValue(ST2.substr(2)));
    }
    return Sign(ST1.compare(ST2), 0);
}

int TStringManager::CompareStrWithBeginsBy(const std::string& ST1, const std::string& ST2) const {
    if (BeginsBy(ST1, ST2) || BeginsBy(ST2, ST1)) {
        return 0;
    }
    return CompareStringsWithTypeDetection(ST1, ST2);
}

bool TStringManager::RegexMatch(const std::string& Regex, const std::string& Subject) const {
    std::string error;
    const auto found = SearchExpressionOnce(Regex, Subject, error);
    if (!found) {
        // A faulty expression (from a table or a request) matches nothing; the operator learns why.
        M.Warning("TStringManager.RegexMatch : " + Regex + " is not a valid expression : " + error);
        return false;
    }
    return *found;
}
