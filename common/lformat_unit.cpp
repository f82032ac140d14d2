/*
 * Turns numbers, dates and times into decimal-comma, day/month/year text and reads them back, and
 * supplies the current time. Dates pass through two inverse calendar routines that count days from
 * 1970, with UnixEpochDay shifting between that count and TDateTime. The readers are layered:
 * TryStrToMilliseconds cuts off the fraction and calls TryStrToDateTime, which calls TryStrToDate,
 * which ends in TryEncodeDate, and a nullopt at one level is passed up by the next. FixedNow is
 * the shared mutable state: SetNow fills it, ResetNow empties it, and Now, and Date through it,
 * consult it first.
 */
#include "lformat_unit.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <locale.h>

namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian), after H. Hinnant's algorithm.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // January and February count as the end of the previous year, so the leap day falls last and
    // the month formula needs no leap case. 01/01/1970 becomes year 1969, day 306 of a year
    // starting in March, and comes out as 0.
    y -= m <= 2;
    // Division truncates toward zero; the shift by 399 makes it round down, so yoe stays within 0
    // to 399 for negative years too.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days passed so far before dividing by 365. For the last
    // day of an era, 146096 - 100 + 4 - 1 = 145999 gives year 399, where the plain division would
    // give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// 30/12/1899 is day 0; 01/01/1970 is day 25569.
constexpr long long UnixEpochDay = 25569;
constexpr int MaxYear = 9999;

bool IsLeapYear(int Year) {
    return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
}

// Month must already be within 1 to 12, since it indexes the table.
int DaysInMonth(int Year, int Month) {
    static const int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return Month == 2 && IsLeapYear(Year) ? 29 : Days[Month - 1];
}

std::optional<TDateTime> FixedNow;

// Reads 1 to MaxDigits digits at Pos; advances Pos.
std::optional<int> ReadNumber(const std::string& Text, size_t& Pos, size_t MaxDigits) {
    size_t start = Pos;
    int value = 0;
    // Signs and blanks are not digits, so they end the number or make it fail. Callers ask for at
    // most 4 digits, which keeps value far from overflow.
    while (Pos < Text.size() && Pos - start < MaxDigits && Text[Pos] >= '0' && Text[Pos] <= '9') {
        value = value * 10 + (Text[Pos] - '0');
        ++Pos;
    }
    if (Pos == start) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// Locale-independent: a process running under a comma locale writes the same texts as one under
// the C locale.
std::string FloatToStr(double Value) {
    if (std::isnan(Value)) {
        return "Nan";
    }
    if (std::isinf(Value)) {
        return Value > 0 ? "Inf" : "-Inf";
    }
    // A negative zero (a small debit rounded away, a credit truncated to nothing) is zero: "-0" is no
    // number the recognisers read back, and no amount anyone should see.
    if (Value == 0) {
        Value = 0;
    }
    char buffer[64];
    // Fifteen digits hide binary noise: 0.1 + 0.2 gives "0,3". From 1e15 upwards the general form
    // switches to an exponent, written "1E+15".
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::general, 15);
    std::string text(buffer, written.ptr);
    for (char& c : text) {
        if (c == '.') {
            c = DecimalSeparator;
        } else if (c == 'e') {
            c = 'E';
        }
    }
    return text;
}

std::optional<double> TryStrToFloat(const std::string& Text) {
    if (Text.empty() || Text.find('.') != std::string::npos) {
        return std::nullopt;
    }
    std::string c_text = Text;
    for (char& c : c_text) {
        if (c == DecimalSeparator) {
            c = '.';
        }
    }
    // The C locale, whatever the process's: strtod would read "12.5" as 12 under a comma locale.
    static const locale_t CLocale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    char* end = nullptr;
    const double value = strtod_l(c_text.c_str(), &end, CLocale);
    // The whole text must be consumed, which refuses "12,5x" and a text with no number at all.
    // strtod skips leading blanks by itself, hence the separate test of the first character.
    if (end != c_text.c_str() + c_text.size() || std::isspace(static_cast<unsigned char>(c_text[0]))) {
        return std::nullopt;
    }
    return value;
}

std::optional<TDateTime> TryEncodeDate(int Year, int Month, int Day) {
    // The month is tested before DaysInMonth is called, because the order of the tests protects
    // its table.
    if (Year < 1 || Year > MaxYear || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month)) {
        return std::nullopt;
    }
    return static_cast<TDateTime>(
        DaysFromCivil(Year, static_cast<unsigned>(Month), static_cast<unsigned>(Day)) + UnixEpochDay);
}

TDateTime EncodeDate(int Year, int Month, int Day) {
    // An impossible date gives 0, which reads as 30/12/1899; callers that must tell the two apart
    // use TryEncodeDate.
    return TryEncodeDate(Year, Month, Day).value_or(0);
}

void DecodeDate(TDateTime Date, int& Year, int& Month, int& Day) {
    long long y;
    unsigned m, d;
    // Rounding down, not toward zero, keeps moments before day 0 on their own day: -0.25 is
    // 29/12/1899, and DecodeTime, which also uses floor, reads it as 18:00:00.
    CivilFromDays(static_cast<long long>(std::floor(Date)) - UnixEpochDay, y, m, d);
    Year = static_cast<int>(y);
    Month = static_cast<int>(m);
    Day = static_cast<int>(d);
}

void DecodeTime(TDateTime Date, int& Hour, int& Minute, int& Second) {
    const double fraction = Date - std::floor(Date);
    long long seconds = std::llround(fraction * 86400.0);
    // A fraction such as 0.999999 rounds up to 86400 seconds. It is held at 23:59:59 because
    // DecodeDate has already settled the day and would not move on with it.
    if (seconds >= 86400) {
        seconds = 86399;
    }
    Hour = static_cast<int>(seconds / 3600);
    Minute = static_cast<int>(seconds / 60 % 60);
    Second = static_cast<int>(seconds % 60);
}

TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second) {
    // TryStrToDateTime ends in the same sum of whole seconds divided by 86400.0; changing one
    // formula alone could make equal moments compare unequal.
    return EncodeDate(Year, Month, Day) + (Hour * 3600 + Minute * 60 + Second) / 86400.0;
}

std::string DateToStr(TDateTime Date) {
    int y, m, d;
    DecodeDate(Date, y, m, d);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", d, m, y);
    return buffer;
}

std::optional<TDateTime> TryStrToDate(const std::string& Text) {
    size_t pos = 0;
    const auto day = ReadNumber(Text, pos, 2);
    if (!day || pos >= Text.size() || Text[pos++] != '/') {
        return std::nullopt;
    }
    const auto month = ReadNumber(Text, pos, 2);
    if (!month || pos >= Text.size() || Text[pos++] != '/') {
        return std::nullopt;
    }
    // A shorter year is taken literally: "5/3/19" is the year 19, not 2019.
    const auto year = ReadNumber(Text, pos, 4);
    if (!year || pos != Text.size()) {
        return std::nullopt;
    }
    return TryEncodeDate(*year, *month, *day);
}

std::optional<TDateTime> TryStrToDateTime(const std::string& Text) {
    const size_t blank = Text.find(' ');
    const std::optional<TDateTime> date = TryStrToDate(Text.substr(0, blank));
    if (!date || blank == std::string::npos) {
        return std::nullopt;
    }
    // hh:nn:ss, two digits each.
    constexpr std::array<int, 3> Limits = {24, 60, 60};
    int seconds = 0;
    size_t pos = blank + 1;
    for (size_t part = 0; part < Limits.size(); ++part) {
        if (part > 0 && (pos >= Text.size() || Text[pos++] != ':')) {
            return std::nullopt;
        }
        const size_t start = pos;
        const std::optional<int> value = ReadNumber(Text, pos, 2);
        if (!value || pos - start != 2 || *value >= Limits[part]) {
            return std::nullopt;
        }
        // Builds up the seconds part by part: 01:02:03 goes 1, 62, 3723.
        seconds = seconds * 60 + *value;
    }
    if (pos != Text.size()) {
        return std::nullopt;
    }
    return *date + seconds / 86400.0;
}

std::string TimeToStr(TDateTime Date) {
    int h, n, s;
    DecodeTime(Date, h, n, s);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", h, n, s);
    return buffer;
}

namespace {
constexpr TMilliseconds MillisecondsPerDay = 86400000;
}

TMilliseconds MillisecondsOf(TDateTime Moment) {
    // Rounding, not truncating, recovers the exact millisecond: around day 45000 neighbouring
    // doubles lie less than a microsecond apart, but may fall just below the intended value.
    return std::llround(Moment * static_cast<double>(MillisecondsPerDay));
}

std::string MillisecondsToStr(TMilliseconds Moment) {
    const TMilliseconds day = Moment / MillisecondsPerDay;
    const TMilliseconds ms = Moment % MillisecondsPerDay;
    char buffer[32];
    // Works on integers, so no second is rounded up: 86400000 + 3723004 gives "31/12/1899
    // 01:02:03.004".
    std::snprintf(buffer, sizeof buffer, "%s %02lld:%02lld:%02lld.%03lld",
                  DateToStr(static_cast<TDateTime>(day)).c_str(), ms / 3600000, ms / 60000 % 60,
                  ms / 1000 % 60, ms % 1000);
    return buffer;
}

std::optional<TMilliseconds> TryStrToMilliseconds(const std::string& Text, bool EndOfSecond) {
    const size_t dot = Text.find('.');
    const std::optional<TDateTime> second = TryStrToDateTime(Text.substr(0, dot));
    if (!second) {
        return std::nullopt;
    }
    const TMilliseconds start = MillisecondsOf(*second);
    if (dot == std::string::npos) {
        return EndOfSecond ? start + 999 : start;
    }
    size_t pos = dot + 1;
    const std::optional<int> ms = ReadNumber(Text, pos, 3);
    // pos - dot counts the point too, so 4 means exactly three digits; ".5" is refused rather than
    // read as 5 milliseconds. EndOfSecond has no effect once milliseconds are given.
    if (!ms || pos != Text.size() || pos - dot != 4) {
        return std::nullopt;
    }
    return start + *ms;
}

std::string DateTimeToStr(TDateTime Date) {
    return DateToStr(Date) + " " + TimeToStr(Date);
}

TDateTime Now() {
    if (FixedNow) {
        return *FixedNow;
    }
    // Local wall-clock time, as the operator reads it.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // Adding the zone's offset, summer time included, to the UTC seconds makes the division by
    // 86400 yield local days and local time of day.
    const double seconds =
        static_cast<double>(now.tv_sec + local.tm_gmtoff) + static_cast<double>(now.tv_nsec) / 1e9;
    return seconds / 86400.0 + static_cast<double>(UnixEpochDay);
}

TDateTime Date() {
    return std::floor(Now());
}

void SetNow(TDateTime Fixed) {
    FixedNow = Fixed;
}

void ResetNow() {
    FixedNow.reset();
}
