/*
 * Pins the results of small helpers for ranges, currency, due dates and log trimming, mostly at
 * their limits.
 */
#include "lutils_unit.h"

#include <gtest/gtest.h>

TEST(ComprisEntre, BoundsIncludedInEitherOrder) {
    EXPECT_TRUE(ComprisEntre(5, 10, 1));
    EXPECT_TRUE(ComprisEntre(1, 1, 1));
    EXPECT_FALSE(ComprisEntre(0, 1, 31));
    EXPECT_TRUE(ComprisEntre(31, 31, 1));
    EXPECT_FALSE(ComprisEntre(32, 31, 1));
}

TEST(EurosToFCFA, RoundsToNearestAtTheFixedParity) {
    // One euro is 655.957 FCFA, so 1 gives 656 and 100 gives 65595.7, rounded to 65596.
    EXPECT_EQ(EurosToFCFA(1), 656);
    EXPECT_EQ(EurosToFCFA(100), 65596);
    EXPECT_EQ(EurosToFCFA(-1), -656);
    EXPECT_EQ(EurosToFCFA(0), 0);
    // Beyond the 32-bit range the amount saturates instead of wrapping round to a wrong sign.
    EXPECT_EQ(EurosToFCFA(4000000), 2147483647);
    EXPECT_EQ(EurosToFCFA(-4000000), -2147483647 - 1);
}

TEST(GetEcheance, CashIsSevenDaysAnythingElseThirty) {
    const TDateTime d = EncodeDate(2019, 1, 15);
    EXPECT_EQ(GetEcheance(d, "comptant"), d + 7);
    // The match is case-sensitive: a capital C already gets thirty days.
    EXPECT_EQ(GetEcheance(d, "Comptant"), d + 30);
    EXPECT_EQ(GetEcheance(d, "30jours"), d + 30);
    EXPECT_EQ(GetEcheance(d, ""), d + 30);
}

TEST(LimitTMemoSize, DropsBackToOneLessThanTheLimit) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 2000; ++i) {
        lines.push_back(std::to_string(i));
    }
    LimitTMemoSize(lines, 2000);
    EXPECT_EQ(lines.size(), 2000u);
    lines.push_back("2001");
    // At 2001 lines the two oldest go, leaving 1999, so the next line added does not trigger
    // another cut.
    LimitTMemoSize(lines, 2000);
    ASSERT_EQ(lines.size(), 1999u);
    EXPECT_EQ(lines.front(), "3");
    EXPECT_EQ(lines.back(), "2001");
}

TEST(MinMax, UsualResults) {
    EXPECT_EQ(Max(3, -4), 3);
    EXPECT_EQ(Min(3, -4), -4);
    // 2^40 cut to 32 bits would be 0 and win over 5.
    EXPECT_EQ(Min(int64_t{1} << 40, int64_t{5}), 5);
}
