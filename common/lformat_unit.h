#pragma once
// The regional conversions of the office's workstations: decimal comma, dd/mm/yyyy dates,
// dates as day numbers since 30/12/1899 (the fraction is the time of day), and one clock.
#include <optional>
#include <string>

using TDateTime = double;

constexpr char DecimalSeparator = ',';

// General number-to-text form: the shortest text with at most 15 significant digits,
// decimal comma, no trailing zeros; zero is "0" whatever its sign.
std::string FloatToStr(double Value);
// Text-to-number in the same form (decimal comma); nullopt when the text is not a number.
std::optional<double> TryStrToFloat(const std::string& Text);

std::optional<TDateTime> TryEncodeDate(int Year, int Month, int Day);
// A day number from a valid calendar date; the caller has checked it.
TDateTime EncodeDate(int Year, int Month, int Day);
void DecodeDate(TDateTime Date, int& Year, int& Month, int& Day);
void DecodeTime(TDateTime Date, int& Hour, int& Minute, int& Second);
TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second);

// Short date "dd/mm/yyyy"; reading also accepts one-digit day and month ("5/3/2019").
std::string DateToStr(TDateTime Date);
std::optional<TDateTime> TryStrToDate(const std::string& Text);
// "dd/mm/yyyy hh:nn:ss"
std::string DateTimeToStr(TDateTime Date);
// Reads that form back exactly (two digits for the hour, minutes and seconds); the same moment as
// EncodeDateTime gives, so that moments read from texts compare equal when their texts do.
std::optional<TDateTime> TryStrToDateTime(const std::string& Text);
std::string TimeToStr(TDateTime Date);

// A moment to the millisecond, counted from day 0 of TDateTime: what the journal stamps and compares,
// exactly, where TDateTime's fractions of a day would round.
using TMilliseconds = long long;
TMilliseconds MillisecondsOf(TDateTime Moment);
// "dd/mm/yyyy hh:nn:ss.zzz"
std::string MillisecondsToStr(TMilliseconds Moment);
// Reads that form, or "dd/mm/yyyy hh:nn:ss", which names a whole second: its first millisecond, or
// its last when EndOfSecond (a moment asked to the second means the end of that second).
std::optional<TMilliseconds> TryStrToMilliseconds(const std::string& Text, bool EndOfSecond = false);

// The one clock of the program. Tests fix it with SetNow and give it back with ResetNow.
TDateTime Now();
TDateTime Date();
void SetNow(TDateTime FixedNow);
void ResetNow();
