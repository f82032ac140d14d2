/*
 * Checks the string manager SM, the free function WholeNumber and the expressions behind GetRegExp
 * against fixed tables, generated texts, an RE2 expression and the C library. The recognisers
 * settle what counts as a real, an integer or a date, and the conversion, formatting and
 * comparison tests then show what becomes of values on either side of those rules. Tests about
 * messages create a TCapturedMessages before the first call, then read Lines() for the trace and
 * Shown() for what reached the operator. Table loops label their rows with SCOPED_TRACE, so a
 * failure names the input that caused it.
 */
#include "lstring_manager_unit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

#include "lregex_unit.h"
#include "support/captured_messages.h"

namespace {

using TRecogniser = bool (TStringManager::*)(const std::string&) const;

// One row per recogniser. The member pointer lets a single loop call them all on SM, so a new
// recogniser needs only a row, provided it is const and takes one string.
struct TRecogniserCase {
    const char* Name;
    TRecogniser Recogniser;
    std::vector<std::string> Accepted;
    std::vector<std::string> Refused;
};

struct TTextCase {
    std::string Input;
    std::string Expected;
};

} // namespace

// The refused values sit just outside each rule. For integers the limit is 18 characters, sign
// included: 18 digits pass, but a minus leaves room for only 17. A date is judged by its shape
// alone, so 39/19/2999 passes here and the calendar is left to MyStrToDate. IsACip7 tolerates
// blanks around its digits, whereas IsAIntegerSerie refuses " 1".
TEST(Recognisers, AcceptAndRefuseWholeValues) {
    const TRecogniserCase cases[] = {
        {"IsAReal",
         &TStringManager::IsAReal,
         {"0", "0,5", "-0.5", "12", "12.50", "-3,25"},
         {"-0", "00,5", "12.", ".5", "+1", "1 000", "1e5", "", "12\n", "1,2,3", "1.2.3"}},
        {"IsAInteger",
         &TStringManager::IsAInteger,
         {"0", "-7", "123456789012345678", "-12345678901234567"},
         {"-0", "007", "+7", "1234567890123456789", "-123456789012345678", "1.0", ""}},
        {"IsAIntegerSerie",
         &TStringManager::IsAIntegerSerie,
         {"007", "0", "12345678901234567890123"},
         {"", "-1", "12a", " 1"}},
        {"IsADate",
         &TStringManager::IsADate,
         {"01/02/2020", "39/19/2999"},
         {"1/2/2020", "01/02/20", "01-02-2020", "01/02/3020"}},
        {"IsAFactureNumber",
         &TStringManager::IsAFactureNumber,
         {"FA12345"},
         {"FA012345", "FA123456", "FA01234", "fa12345"}},
        {"IsAFactureFANumber",
         &TStringManager::IsAFactureFANumber,
         {"FA012345"},
         {"FA123456", "FA01234", "FA12345"}},
        {"IsAFactureScissionNumber",
         &TStringManager::IsAFactureScissionNumber,
         {"FA012345", "FA123456"},
         {"FA01234", "FA12345", "FA1234567"}},
        {"IsAAvoirNumber",
         &TStringManager::IsAAvoirNumber,
         {"AV123", "AV1234"},
         {"AV12", "AV12345", "av123"}},
        {"IsADevisNumber", &TStringManager::IsADevisNumber, {"DE1234", "DE12345"}, {"DE123", "DE123456"}},
        {"IsADevisDENumber", &TStringManager::IsADevisDENumber, {"DE012345"}, {"DE12345", "DE112345"}},
        {"IsABoolean", &TStringManager::IsABoolean, {"true", "false"}, {"TRUE", "True", "truefalse", ""}},
        {"IsAnEmailAddress",
         &TStringManager::IsAnEmailAddress,
         {"a.b-c_d@site.fr", "x@mail.info"},
         {"A@site.fr", "a@b.fr", "a@site.franc", "a.site.fr"}},
        {"IsATelephoneNumber",
         &TStringManager::IsATelephoneNumber,
         {"+123456", "01 23 45 67 89", "22.33.44"},
         {"12345", "+", "12-34-56", "++123456"}},
        {"IsACorrectSocieteName",
         &TStringManager::IsACorrectSocieteName,
         {"ACME", "L'OREAL-2 S.A.", "3M  "},
         {"ABC", "Acme", "\xc3\x89TAT"}},
        {"IsACorrectContactName",
         &TStringManager::IsACorrectContactName,
         {"DUPONT", "ABCD1", "M. X"},
         {"A1BCD", "Dupont", "ABC"}},
        {"IsACorrectIdCee",
         &TStringManager::IsACorrectIdCee,
         {"FR12345678901"},
         {"FR1234567890", "fr12345678901", "F112345678901"}},
        // The key is the weighted sum mod 11 then mod 10: 5000000 has a sum of 10, so its key is 0.
        {"IsACip7",
         &TStringManager::IsACip7,
         {"1234562", "5000000", " 1234562\t"},
         {"1234563", "123456", "123456A", "12345620"}},
        {"IsACip13", &TStringManager::IsACip13, {"1234567890125"}, {"1234567890124", "1234562"}},
        {"IsACip", &TStringManager::IsACip, {"1234562", "1234567890125"}, {"1234563", ""}},
        {"IsAEcheance", &TStringManager::IsAEcheance, {"comptant", "30jours"}, {"Comptant", "30 jours", ""}},
    };
    for (const auto& c : cases) {
        for (const auto& value : c.Accepted) {
            // The trace lasts until the end of this iteration, so a failure reports only the value
            // being tried. The quotes make an empty text or a trailing line break noticeable.
            SCOPED_TRACE(std::string(c.Name) + " accepts '" + value + "'");
            EXPECT_TRUE((SM.*c.Recogniser)(value));
        }
        for (const auto& value : c.Refused) {
            SCOPED_TRACE(std::string(c.Name) + " refuses '" + value + "'");
            EXPECT_FALSE((SM.*c.Recogniser)(value));
        }
    }
}

TEST(Recognisers, EachExpressionIsCompiledOnceAndKept) {
    // The loop relies on the enumerators running from 0 to IdCee without a gap. A kind added after
    // IdCee would not be visited until this bound is moved.
    for (int kind = 0; kind <= static_cast<int>(TRegExp::IdCee); ++kind) {
        SCOPED_TRACE(kind);
        const re2::RE2& first = GetRegExp(static_cast<TRegExp>(kind));
        EXPECT_TRUE(first.ok());
        // Comparing addresses, not patterns, proves that the second call hands back the same
        // object instead of compiling an equal one.
        EXPECT_EQ(&first, &GetRegExp(static_cast<TRegExp>(kind)));
    }
}

// The recogniser of reals is read by hand from this expression: every text of up to six characters
// drawn from the characters the expression cares about gets the expression's answer.
TEST(Recognisers, RealAnswersAsItsExpression) {
    // In RE2, $ without the multi-line flag matches only at the very end of the text. "1\n" is
    // therefore not a real, and the hand-written reader has to refuse it too.
    const RE2 expression(R"(^-?0[\.\,][0-9]+$|^0$|^-?[1-9][0-9]*([\.\,][0-9]+)?$)");
    const std::string alphabet = "-019.,a\n";
    std::vector<std::string> texts = {""};
    // Builds the texts length by length: [from, to) holds those of the previous length, and each
    // gets every character of the alphabet appended. With 8 characters the list grows to 1, 9, 73
    // and finally 299593 texts. The bound "to" is taken before the inner loop because texts grows
    // inside it; testing against texts.size() would never end.
    for (size_t from = 0, length = 0; length < 6; ++length) {
        const size_t to = texts.size();
        for (size_t i = from; i < to; ++i) {
            for (char c : alphabet) {
                texts.push_back(texts[i] + c);
            }
        }
        from = to;
    }
    for (const std::string& text : texts) {
        // ASSERT stops at the first disagreement, which is also one of the shortest since the
        // texts are ordered by length.
        ASSERT_EQ(SM.IsAReal(text), RE2::PartialMatch(text, expression)) << "'" << text << "'";
    }
}

// Every bit of the C library's reading of the same decimal, out of the range of a double included.
TEST(MyStrToFloat, ReadsTheNearestDoubleAsTheCLibraryDoes) {
    // The long texts leave the normal range on purpose: 400 zeros after the 1 overflow to infinity
    // with either sign, 400 zeros after the mark underflow to zero, and 310 zeros before 49 give
    // 4.9e-311, a subnormal with fewer significant bits.
    std::vector<std::string> texts = {"0,1",
                                      "2,675",
                                      "-0,0",
                                      "0.125",
                                      "123456789012345678901234567890",
                                      "1" + std::string(400, '0'),
                                      "-1" + std::string(400, '0'),
                                      "0," + std::string(400, '0') + "1",
                                      "0," + std::string(310, '0') + "49"};
    // The fixed seed makes each run draw the same numbers, so a failing text can be reproduced.
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; ++i) {
        // Short amounts, and fractions long enough to fall between two doubles.
        const std::string fraction = i % 4 < 2 ? std::to_string(random() % 1000000)
                                               : std::to_string(random()) + std::to_string(random());
        // The whole part runs from 1 to 999999999, so it never starts with a zero, which the rule
        // for reals would refuse before further digits. With i % 4 choosing the fraction and i % 2
        // the sign, short and long fractions both occur with both signs.
        std::string text = std::to_string(1 + random() % 999999999) + "," + fraction;
        texts.push_back(i % 2 ? "-" + text : text);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::string c_text = text;
        // strtod expects the decimal mark of the C locale, a point by default, so the reference
        // reads a copy with the comma replaced while TryMyStrToFloat gets the original text.
        std::replace(c_text.begin(), c_text.end(), ',', '.');
        const double expected = std::strtod(c_text.c_str(), nullptr);
        const std::optional<double> value = SM.TryMyStrToFloat(text);
        ASSERT_TRUE(value.has_value());
        // The bytes are compared because == treats -0.0 and 0.0 as equal; the "-0,0" row would
        // otherwise pass with its sign lost.
        EXPECT_EQ(std::memcmp(&*value, &expected, sizeof expected), 0) << *value << " " << expected;
    }
}

// Zero is both a valid result, for "0", and the answer to an unusable text; only the error message
// tells the two apart. The exponent form is refused even though it denotes a number.
TEST(MyStrToFloat, EitherDecimalMarkElseZeroWithAnError) {
    TCapturedMessages messages;
    EXPECT_DOUBLE_EQ(SM.MyStrToFloat("12,5"), 12.5);
    EXPECT_DOUBLE_EQ(SM.MyStrToFloat("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(SM.MyStrToFloat("-0.05"), -0.05);
    EXPECT_DOUBLE_EQ(SM.MyStrToFloat("0"), 0);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(SM.MyStrToFloat("1.5e3"), 0);
    EXPECT_EQ(SM.MyStrToFloat(""), 0);
    // The text is reported after its decimal mark has been turned into the process one.
    EXPECT_EQ(messages.Shown(),
              (std::vector<std::string>{"Error:TStringManager.MyStrToFloat : 1,5e3 is not a real",
                                        "Error:TStringManager.MyStrToFloat :  is not a real"}));
}

TEST(MyStrToInt, ThirtyTwoBitValuesElseZeroWithAWarning) {
    TCapturedMessages messages;
    EXPECT_EQ(SM.MyStrToInt("42"), 42);
    EXPECT_EQ(SM.MyStrToInt("-7"), -7);
    EXPECT_EQ(SM.MyStrToInt("2147483647"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would give a wider type.
    EXPECT_EQ(SM.MyStrToInt("-2147483648"), -2147483647 - 1);
    EXPECT_TRUE(messages.Lines().empty());
    // Recognised integers beyond 32 bits are refused like any unusable value, never wrapped.
    const std::pair<std::string, std::string> refused[] = {
        {"12.5", "TStringManager.MyStrToInt : 12.5 is not an integer"},
        {"007", "TStringManager.MyStrToInt : 007 is not an integer"},
        {"2147483648", "TStringManager.MyStrToInt : 2147483648 is not an integer"},
        {"-123456789012", "TStringManager.MyStrToInt : -123456789012 is not an integer"},
    };
    for (const auto& [text, warning] : refused) {
        SCOPED_TRACE(text);
        // Without this the lines of earlier rows would pile up and the exact comparison below
        // would fail from the second row on.
        messages.Clear();
        EXPECT_EQ(SM.MyStrToInt(text), 0);
        EXPECT_EQ(messages.Lines(), (std::vector<std::string>{"---Warning---", warning}));
        // A warning goes to the trace only. MyStrToFloat differs here: its refusals are errors and
        // do reach the operator.
        EXPECT_TRUE(messages.Shown().empty());
    }
}

TEST(WholeNumber, FollowsTheIntegerRule) {
    const struct {
        std::string Text;
        // An empty optional means refused, which keeps "0", giving 0, distinct from "-0", giving
        // nothing. A plain integer result could not express that.
        std::optional<int64_t> Value;
    } cases[] = {
        {"0", 0},   {"7", 7},    {"-7", -7}, {"123456789012345678", 123456789012345678},
        {"-0", {}}, {"007", {}}, {"+7", {}}, {"1234567890123456789", {}},
        {"", {}},   {"-", {}},   {"3x", {}}, {" 3", {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(WholeNumber(row.Text), row.Value);
    }
}

// The second argument gives the order of the fields: jj is the day, mm the month and aaaa the
// year. Unlike IsADate, the conversion checks the calendar, so 29/02 is read for 2020, a leap
// year, and refused for 2021.
TEST(MyStrToDate, ReadsTheCalendarDayElseZeroWithAnError) {
    TCapturedMessages messages;
    EXPECT_EQ(SM.MyStrToDate("29/02/2020", "jj/mm/aaaa"), EncodeDate(2020, 2, 29));
    EXPECT_EQ(SM.MyStrToDate("05/03/2019", "jj/mm/aaaa"), EncodeDate(2019, 3, 5));
    EXPECT_EQ(SM.MyStrToDate("2019-03-05", "aaaa-mm-jj"), EncodeDate(2019, 3, 5));
    EXPECT_TRUE(messages.Shown().empty());
    for (const std::string refused :
         {"29/02/2021", "31/04/2020", "01/13/2020", "00/01/2020", "ab/01/2020", "1/2/2020"}) {
        SCOPED_TRACE(refused);
        messages.Clear();
        EXPECT_EQ(SM.MyStrToDate(refused, "jj/mm/aaaa"), 0);
        // The two parts of the message are joined by the messenger with one more blank.
        EXPECT_EQ(messages.Shown(), std::vector<std::string>{"Error:erreur encodage date :  " + refused});
    }
}

// Rounding also drops trailing zeros: "1,999" becomes 2.00 and is written "2". A text that already
// has few enough decimals keeps its own, so "12.50" stays "12,50" and only the mark changes.
TEST(FormatRealString, RoundsOnlyWhenThereAreTooManyDecimals) {
    const TTextCase cases[] = {
        // Rounded on the binary value: 2.675 lies just below, 0.125 and 0.375 are ties going to even.
        {"2.675", "2,67"},
        {"0.125", "0,12"},
        {"0.375", "0,38"},
        {"-2.675", "-2,67"},
        {"1,999", "2"},
        {"1234567.891", "1234567,89"},
        // Rounded to zero from below: zero, never "-0".
        {"-0.004", "0"},
        // Not rounded, not padded: too few decimals, no decimals, or not a real.
        {"12,5", "12,5"},
        {"12.50", "12,50"},
        {"7", "7"},
        {"abc", "abc"},
        {"1.5e3", "1,5e3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Input);
        EXPECT_EQ(SM.FormatRealString(c.Input, ',', 2), c.Expected);
    }
    // The rounded result is written with the process decimal separator whatever Sep was.
    EXPECT_EQ(SM.FormatRealString("2,675", '.', 2), "2,67");
    // With one decimal there is nothing to round, so the text is kept and its mark becomes Sep,
    // unlike the rounded case above.
    EXPECT_EQ(SM.FormatRealString("2,5", '.', 2), "2.5");
}

TEST(FormatRealString, FromANumberGoesThroughItsGeneralText) {
    EXPECT_EQ(SM.FormatRealString(2.675, ',', 2), "2,67");
    EXPECT_EQ(SM.FormatRealString(7.0, ',', 2), "7");
    // The sum is 0.30000000000000004 in binary; the tail must not show in the result.
    EXPECT_EQ(SM.FormatRealString(0.1 + 0.2, ',', 2), "0,3");
    EXPECT_EQ(SM.FormatRealString(1.0 / 3, ',', 2), "0,33");
    EXPECT_EQ(SM.FormatRealString(-1234.5678, ',', 2), "-1234,57");
    EXPECT_EQ(SM.FormatRealString(-0.0, ',', 2), "0");
    EXPECT_EQ(SM.FormatRealString(FloatToStr(-0.0), ',', 2, ' '), "0,00");
}

// A fourth argument, the thousands separator, selects the fixed form: decimals are padded as well
// as rounded, so "5" gives "5,00" where the short form leaves "7" alone. A carry can lengthen the
// whole part, as 999999.999 does by gaining a digit and a group.
TEST(FormatRealString, FixedDecimalsWithGroupedThousands) {
    const TTextCase cases[] = {
        {"1234567.891", "1 234 567,89"},
        {"5", "5,00"},
        {"7", "7,00"},
        {"0.5", "0,50"},
        {"-12.34", "-12,34"},
        {"-0.05", "-0,05"},
        {"2.675", "2,67"},
        {"0.125", "0,12"},
        {"0,999", "1,00"},
        {"-0.004", "0,00"},
        {"999999.999", "1 000 000,00"},
        // Beyond 32 bits the whole part is still right.
        {"2147483648", "2 147 483 648,00"},
        {"12345678901.23", "12 345 678 901,23"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Input);
        EXPECT_EQ(SM.FormatRealString(c.Input, ',', 2, ' '), c.Expected);
    }
    // The largest doubles keep every digit of their whole part.
    const std::string huge = "1" + std::string(300, '0');
    const std::string formatted = SM.FormatRealString(huge, ',', 2, ' ');
    // 301 digits make one leading digit and 100 groups of three, hence 100 separators, plus 3
    // characters for ",00".
    EXPECT_EQ(formatted.size(), 301 + 100 + 3u);
    // No double equals this power of ten exactly, so only the first 16 digits are pinned down.
    EXPECT_EQ(formatted.rfind("1 000 000 000 000 000 ", 0), 0u);
    EXPECT_TRUE(SM.EndsBy(formatted, ",00"));
    // A real beyond what a double holds has no digits to group.
    EXPECT_EQ(SM.FormatRealString("1" + std::string(400, '0'), ',', 2, ' '), "Inf");
    // With no decimals the mark disappears too, and the tie 1234.5 goes to the even 1234.
    EXPECT_EQ(SM.FormatRealString("1234.5", ',', 0, ' '), "1 234");
    // The fixed form writes Sep even after rounding, where the short form uses the process
    // separator.
    EXPECT_EQ(SM.FormatRealString("1234.56", '.', 1, ','), "1,234.6");
}

// The fixed form needs a number, so it converts through MyStrToFloat and inherits its error and
// its zero. The short form returns "abc" untouched.
TEST(FormatRealString, FixedFormOfANonRealIsZeroAfterTheError) {
    TCapturedMessages messages;
    EXPECT_EQ(SM.FormatRealString("abc", ',', 2, ' '), "0,00");
    EXPECT_EQ(messages.Shown(),
              std::vector<std::string>{"Error:TStringManager.MyStrToFloat : abc is not a real"});
}

// Grouping works on characters without checking that they are digits, as "abcd" shows. A leading
// minus is not counted, so "-123" gets no separator after its sign.
TEST(FormatIntegerString, GroupsByThreeFromTheRight) {
    const TTextCase cases[] = {
        {"", ""},          {"123", "123"},
        {"1234", "1 234"}, {"123456", "123 456"},
        {"-123", "-123"},  {"-1234567", "-1 234 567"},
        {"abcd", "a bcd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Input);
        EXPECT_EQ(SM.FormatIntegerString(c.Input, ' '), c.Expected);
    }
}

// Byte order would put "10" before "9" and 02/01/2020 before 31/12/2019; the shared kind corrects
// both. Long integers must not pass through a double: 123456789012345678 and 123456789012345677
// both round to 123456789012345680 and would look equal. A result of 0 does not mean identical
// texts, as "1.0" and "1,0" show.
TEST(CompareStringsWithTypeDetection, OrdersByTheKindBothValuesShare) {
    struct TCase {
        std::string ST1, ST2;
        int Expected;
    };
    const TCase cases[] = {
        {"abc", "abc", 0},
        {"10", "9", 1},
        {"9", "10", -1},
        {"-5", "3", -1},
        {"123456789012345678", "123456789012345677", 1},
        {"9,5", "10", -1},
        {"1.0", "1,0", 0},
        {"02/01/2020", "31/12/2019", 1},
        {"AV1000", "AV999", 1},
        {"DE10000", "DE9999", 1},
        {"FA012345", "FA12345", -1},
        {"FA100000", "FA99999", -1},
        {"FA0123457", "FA123456", 1},
        {"FA0123456", "FA123456", 0},
        {"abc", "abd", -1},
        {"AV999", "DE1", -1},
        {"b", "", 1},
        // Bytes compare unsigned: an accented letter sorts after plain ones.
        {"\xc3\xa9", "z", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ST1 + " vs " + c.ST2);
        EXPECT_EQ(SM.CompareStringsWithTypeDetection(c.ST1, c.ST2), c.Expected);
        // Swapping the arguments must flip the sign, otherwise a sort using this comparison would
        // be inconsistent.
        EXPECT_EQ(SM.CompareStringsWithTypeDetection(c.ST2, c.ST1), -c.Expected);
    }
}

TEST(CompareStrWithBeginsBy, APrefixEitherWayIsEqual) {
    EXPECT_EQ(SM.CompareStrWithBeginsBy("abc", "ab"), 0);
    EXPECT_EQ(SM.CompareStrWithBeginsBy("ab", "abc"), 0);
    // The empty text is the exception: it sorts before "a" although it begins every string.
    EXPECT_LT(SM.CompareStrWithBeginsBy("", "a"), 0);
    EXPECT_GT(SM.CompareStrWithBeginsBy("abd", "abc"), 0);
    // Numbers still compare by value here; by bytes "9" would come after "10".
    EXPECT_LT(SM.CompareStrWithBeginsBy("9", "10"), 0);
}

TEST(RegexMatch, SearchesAnywhereBytewiseAndCaseSensitive) {
    TCapturedMessages messages;
    EXPECT_TRUE(SM.RegexMatch("b+", "abbc"));
    EXPECT_FALSE(SM.RegexMatch("^b", "abc"));
    EXPECT_FALSE(SM.RegexMatch("A", "a"));
    // One byte per character: the two bytes of an accented letter are two characters.
    EXPECT_TRUE(SM.RegexMatch("^..$", "\xc3\xa9"));
    EXPECT_TRUE(messages.Lines().empty());
}

TEST(RegexMatch, AFaultyExpressionMatchesNothingWithAWarning) {
    TCapturedMessages messages;
    EXPECT_FALSE(SM.RegexMatch("(", "("));
    // ASSERT, because the two indexed reads below need both lines to exist.
    ASSERT_EQ(messages.Lines().size(), 2u);
    EXPECT_EQ(messages.Lines()[0], "---Warning---");
    // rfind with position 0 tests for a prefix, which leaves the wording of the reason that
    // follows free.
    EXPECT_EQ(messages.Lines()[1].rfind("TStringManager.RegexMatch : ( is not a valid expression : ", 0), 0u);
}
