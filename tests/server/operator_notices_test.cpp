/*
 * Checks how operator messages gather into one text until Clear() empties it: a single message
 * stands bare, several get a count line, and one error marks the whole box.
 */
#include "operator_notices.h"

#include <gtest/gtest.h>

TEST(OperatorNotices, LaterMessagesJoinTheOpenBoxNewestLastWithTheirCount) {
    TOperatorNotices notices;
    notices.Add("Show", "premier");
    EXPECT_EQ(notices.Text(), "premier");
    EXPECT_FALSE(notices.HasError());
    notices.Add("Error", "second");
    notices.Add("Show", "troisieme");
    EXPECT_EQ(notices.Text(), "3 messages :\n\npremier\n\nsecond\n\ntroisieme");
    // The error came second of three: a later plain message does not lower the flag.
    EXPECT_TRUE(notices.HasError());

    notices.Clear();
    notices.Add("Show", "apres fermeture");
    EXPECT_EQ(notices.Text(), "apres fermeture");
    EXPECT_FALSE(notices.HasError());
}

TEST(OperatorNotices, AStreamOfMessagesKeepsTheLatestAndCountsThemAll) {
    TOperatorNotices notices;
    for (int i = 1; i <= 10000; ++i) {
        notices.Add("Error", "message " + std::to_string(i));
    }
    EXPECT_EQ(notices.Count(), 10000);
    const std::string text = notices.Text();
    // With 10000 messages and 20 kept, the oldest one shown is 10000 - 20 + 1 = 9981, while the
    // heading still counts them all.
    EXPECT_TRUE(text.starts_with("10000 messages (les 20 derniers) :\n\nmessage 9981\n\n")) << text;
    EXPECT_TRUE(text.ends_with("\n\nmessage 10000"));
    EXPECT_EQ(text.find("message 9980"), std::string::npos);
}
