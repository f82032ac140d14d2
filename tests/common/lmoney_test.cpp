/*
 * Amounts of money are tested as whole counts of millionths held in 64 bits, which is why sums and
 * truncations can be compared for equality. Texts go in through FromText or the Euros helper and
 * come out as rounded cents, euros, CFA francs or text. MyStrToMoney is the lenient way in: it
 * answers zero and reports an error for a text that is no amount.
 */
#include "lmoney.h"

#include <gtest/gtest.h>

#include "support/captured_messages.h"
#include "support/money.h"

TEST(TMoney, ReadsTheLedgersTextsExactly) {
    // Comma and point both mark the decimals. 0,0000015 is one and a half millionths, a tie that
    // goes to 2, while 0,0000005 goes to 0.
    const struct {
        const char* text;
        int64_t millionths;
    } cases[] = {
        {"0", 0},
        {"100,10", 100'100'000},
        {"33.37", 33'370'000},
        {"-3.257", -3'257'000},
        {"0,000001", 1},
        // Beyond the sixth decimal, halves to the even neighbour.
        {"0,0000005", 0},
        {"0,0000015", 2},
        {"0,00000151", 2},
        {"9000000000000", 9'000'000'000'000'000'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(TMoney::FromText(c.text));
        EXPECT_EQ(TMoney::FromText(c.text)->Millionths(), c.millionths);
    }
    // The accepted range ends at nine million million euros, so one cent more is refused even
    // though 64 bits could still hold it.
    for (const char* text :
         {"", "abc", "1e3", "12,", "-0", "1 000", "9000000000000,01", "99999999999999999999"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(TMoney::FromText(text));
    }
}

// A binary floating sum of these lies just below 66,73, and its truncation lost the cent.
TEST(TMoney, SumsAndTruncationsAreExact) {
    EXPECT_EQ((Euros("100,10") - Euros("33,37")).TruncatedToTheCent(), Euros("66,73"));
    EXPECT_EQ(Euros("12,349").TruncatedToTheCent(), Euros("12,34"));
    // Truncation goes towards zero, so a negative amount loses its third decimal without growing
    // to -3,26.
    EXPECT_EQ(Euros("-3,257").TruncatedToTheCent(), Euros("-3,25"));
    TMoney sum;
    for (int i = 0; i < 10; ++i) {
        sum += Euros("0,1");
    }
    EXPECT_EQ(sum, Euros("1"));
    // Sums saturate at the ends of the range rather than wrap round to the other sign.
    const TMoney largest = TMoney::FromMillionths(std::numeric_limits<int64_t>::max());
    EXPECT_EQ(largest + Euros("1"), largest);
    // Without saturation, going two euros below the negated maximum would wrap to a positive
    // count.
    EXPECT_LT(-largest - Euros("2"), TMoney());
}

TEST(TMoney, RoundsHalvesToTheEvenNeighbour) {
    // CFA francs come from the amount itself at 655,957 to the euro, not from its rounded cents:
    // -0,005 rounds to 0 cents yet gives -3,28 francs, hence -3. Ties go to the even side, 267,5
    // cents to 268 and 266,5 to 266.
    const struct {
        const char* text;
        int64_t cents;
        int64_t euros;
        int64_t fcfa;
    } cases[] = {
        {"1", 100, 1, 656},
        {"100", 10000, 100, 65596},
        {"-1", -100, -1, -656},
        {"2,675", 268, 3, 1755},
        {"2,665", 266, 3, 1748},
        {"4,5", 450, 4, 2952},
        {"5,5", 550, 6, 3608},
        {"-0,005", 0, 0, -3},
        {"-0,015", -2, 0, -10},
        {"66,73", 6673, 67, 43772},
        {"0,5", 50, 0, 328},
        // 10 000 000 euros are 6 559 570 000 FCFA: no 32-bit limit on the CFA francs.
        {"10000000", 1'000'000'000, 10'000'000, 6'559'570'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Euros(c.text).RoundedCents(), c.cents);
        EXPECT_EQ(Euros(c.text).RoundedEuros(), c.euros);
        EXPECT_EQ(Euros(c.text).FCFA(), c.fcfa);
    }
}

TEST(TMoney, WritesAsTheRepliesWriteAmounts) {
    // Text(2) rounds to at most two decimals and drops useless zeros, while FixedText writes both
    // decimals even for a whole amount. A negative amount that rounds to nothing loses its sign
    // too.
    const struct {
        const char* text;
        const char* plain;
        const char* twoDecimals;
        const char* grouped;
    } cases[] = {
        {"0", "0", "0", "0,00"},
        {"66,73", "66,73", "66,73", "66,73"},
        {"-10", "-10", "-10", "-10,00"},
        {"30.5", "30,5", "30,5", "30,50"},
        {"12,349", "12,349", "12,35", "12,35"},
        {"-0,004", "-0,004", "0", "0,00"},
        {"1234567,891", "1234567,891", "1234567,89", "1 234 567,89"},
        {"999999999,99", "999999999,99", "999999999,99", "999 999 999,99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Euros(c.text).Text(), c.plain);
        EXPECT_EQ(Euros(c.text).Text(2), c.twoDecimals);
        EXPECT_EQ(Euros(c.text).FixedText(2, ' '), c.grouped);
    }
}

TEST(MyStrToMoney, ATextThatIsNoAmountReadsZeroWithTheError) {
    TCapturedMessages messages;
    EXPECT_EQ(MyStrToMoney("12.5"), Euros("12,5"));
    EXPECT_TRUE(messages.Errors().empty());
    EXPECT_EQ(MyStrToMoney("=1+1"), TMoney());
    EXPECT_EQ(MyStrToMoney("10000000000000"), TMoney());
    EXPECT_EQ(messages.Errors(),
              (std::vector<std::string>{"TStringManager.MyStrToFloat : =1+1 is not a real",
                                        "TStringManager.MyStrToFloat : 10000000000000 is out of range"}));
}
