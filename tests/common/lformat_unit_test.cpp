/*
 * Checks the conversions between text and numbers or dates, with a decimal comma and
 * day/month/year order. Dates are day counts whose fraction is the time of day, so whole days can
 * be added directly. The last test replaces the clock that Now and Date read.
 */
#include "lformat_unit.h"

#include <gtest/gtest.h>

TEST(FloatToStr, GeneralFormWithDecimalComma) {
    // Negative zero loses its sign. Fifteen significant digits are kept, so 0.1 + 0.2, which is
    // slightly above 0.3 in binary, still prints as 0,3.
    const struct {
        double value;
        const char* text;
    } cases[] = {{0, "0"},
                 {-0.0, "0"},
                 {12.5, "12,5"},
                 {-0.05, "-0,05"},
                 {2.67, "2,67"},
                 {100, "100"},
                 {1234567.891, "1234567,891"},
                 {0.1 + 0.2, "0,3"},
                 {1.0 / 3, "0,333333333333333"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FloatToStr(c.value), c.text);
    }
}

TEST(TryStrToFloat, ReadsDecimalCommaOnly) {
    EXPECT_EQ(TryStrToFloat("12,5"), 12.5);
    EXPECT_EQ(TryStrToFloat("-3"), -3);
    EXPECT_FALSE(TryStrToFloat("12.5"));
    EXPECT_FALSE(TryStrToFloat(""));
    EXPECT_FALSE(TryStrToFloat("1x"));
}

TEST(Dates, DayNumbersCountFromThe30thOfDecember1899) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(1970, 1, 1), 25569);
    EXPECT_EQ(EncodeDate(2020, 2, 29) + 1, EncodeDate(2020, 3, 1));
    int y, m, d;
    // The added 0.75 is 18:00; decoding must drop it and not round up to 6 March.
    DecodeDate(EncodeDate(2019, 3, 5) + 0.75, y, m, d);
    EXPECT_EQ((std::array{y, m, d}), (std::array{2019, 3, 5}));
}

TEST(Dates, ShortDateReadsOneOrTwoDigitDayAndMonth) {
    const struct {
        const char* text;
        const char* read; // empty when refused
    } cases[] = {{"05/03/2019", "05/03/2019"},
                 {"5/3/2019", "05/03/2019"},
                 {"29/02/2020", "29/02/2020"},
                 {"29/02/2021", ""},
                 {"31/04/2019", ""},
                 {"05-03-2019", ""},
                 {"05/03/19x", ""},
                 {"", ""},
                 {"5/3/", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Writing the date back pads it, so 5/3/2019 returns as 05/03/2019. A refused text gives
        // an empty string, and the date is not dereferenced.
        const auto date = TryStrToDate(c.text);
        EXPECT_EQ(date ? DateToStr(*date) : "", c.read);
    }
    EXPECT_FALSE(TryEncodeDate(2019, 13, 1));
}

TEST(Dates, DateTimeText) {
    EXPECT_EQ(DateTimeToStr(EncodeDateTime(2026, 12, 15, 9, 5, 7)), "15/12/2026 09:05:07");
}

// Read back exactly as written: the same moment as EncodeDateTime, so that a journal stamp and a
// moment typed by the operator compare equal when their texts do.
TEST(Dates, DateTimeTextReadsBackExactly) {
    EXPECT_EQ(TryStrToDateTime("15/12/2026 09:05:07"), EncodeDateTime(2026, 12, 15, 9, 5, 7));
    EXPECT_EQ(TryStrToDateTime("1/6/2021 23:59:59"), EncodeDateTime(2021, 6, 1, 23, 59, 59));
    // Day and month may have one digit, but the hour may not. Missing seconds, a trailing space
    // and 24:00:00 are refused as well.
    for (const char* text :
         {"", "15/12/2026", "15/12/2026 ", "15/12/2026 9:05:07", "15/12/2026 24:00:00", "15/12/2026 09:60:00",
          "15/12/2026 09:05:07 ", "31/02/2021 09:05:07", "15/12/2026 09:05", "15/12/2026T09:05:07"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(TryStrToDateTime(text));
    }
}

TEST(Now, CanBeFixedByTests) {
    SetNow(EncodeDateTime(2021, 6, 1, 10, 0, 0));
    EXPECT_EQ(DateToStr(Now()), "01/06/2021");
    EXPECT_EQ(Date(), EncodeDate(2021, 6, 1));
    // The fixed time is shared state and would otherwise reach later tests in this process. The
    // checks above are EXPECTs, so a failure there still gets here.
    ResetNow();
    EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}
