#include "ltrace_unit.h"

#include <gtest/gtest.h>

#include "support/captured_messages.h"
#include "support/scoped_work_dir.h"

namespace {

// A trace window for the test's life, with the notifier recording what the operator would see.
class MessengerTest : public testing::Test {
protected:
    TCapturedMessages fMessages;
    TTrace_Form& fForm = fMessages.Form();
    const std::vector<std::string>& fShown = fMessages.Shown();
};

} // namespace

TEST(MessengerJoin, SkipsEmptyTextsAfterTheFirst) {
    EXPECT_EQ(TMessenger::Join("a", "", "b"), "a b");
    EXPECT_EQ(TMessenger::Join("", "b"), " b");
    EXPECT_EQ(TMessenger::Join(""), "");
    EXPECT_EQ(TMessenger::Join("x", 3, -2L, 2.5, "y", "", "", "", "z"), "x 3 -2 2,5 y z");
}

TEST_F(MessengerTest, WarningAppendsBannerAndTextThenSavesTheWholeMemo) {
    M.Mess("first");
    M.Warning("a", "b");
    EXPECT_EQ(fForm.Trace_Memo, (std::vector<std::string>{"first", "---Warning---", "a b"}));
    EXPECT_EQ(ReadWholeFile("trace.txt"), "first\n---Warning---\na b\n");
    EXPECT_TRUE(fShown.empty());
}

TEST_F(MessengerTest, ErrorAndShowAddABlankLineAndReachTheNotifierWithoutHolding) {
    M.Error("bad", 42);
    M.Show("note");
    EXPECT_EQ(fForm.Trace_Memo, (std::vector<std::string>{"", "----------ERROR----------", "bad 42", "",
                                                          "-----Show-----", "note"}));
    EXPECT_EQ(fShown, (std::vector<std::string>{"Error:bad 42", "Show:note"}));
    EXPECT_EQ(ReadWholeFile("trace.txt"), "\n----------ERROR----------\nbad 42\n\n-----Show-----\nnote\n");
}

TEST_F(MessengerTest, PlainMessagesReachTheFileOnlyWithTheNextSave) {
    M.Mess("", "b");
    EXPECT_EQ(fForm.Trace_Memo.back(), " b");
    EXPECT_FALSE(std::filesystem::exists("trace.txt"));
}

TEST_F(MessengerTest, SuiviSetsOneOfTenLabels) {
    int changes = 0;
    fForm.OnChange = [&] { ++changes; };
    M.Suivi(1, "taille buffer :", 3);
    M.Suivi(10, "x");
    M.Suivi(11, "ignored");
    EXPECT_EQ(fForm.Labels[0], "taille buffer : 3");
    EXPECT_EQ(fForm.Labels[9], "x");
    EXPECT_EQ(changes, 3);
    fForm.Button1Click();
    EXPECT_TRUE(fForm.Trace_Memo.empty());
}

TEST(MessengerWithoutWindow, ErrorStillReachesTheOperatorButWritesNoFile) {
    TScopedWorkDir dir;
    std::vector<std::string> shown;
    M.SetNotifier([&](const std::string&, const std::string& Text) { shown.push_back(Text); });
    M.Error("x");
    M.Warning("w");
    M.SetNotifier(nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{"x"});
    EXPECT_FALSE(std::filesystem::exists("trace.txt"));
}

TEST(MessageExcerpt, QuotesShortMessagesWholeAndLongOnesByTheirBeginningAndSize) {
    const std::string limit(MaxQuotedBytes, 'a');
    EXPECT_EQ(MessageExcerpt(""), "");
    EXPECT_EQ(MessageExcerpt(limit), limit);
    EXPECT_EQ(MessageExcerpt(limit + "b"), limit + "... (2001 octets)");
    // A two-byte character across the limit is left out whole.
    const std::string accent = std::string(MaxQuotedBytes - 1, 'a') + "\xC3\xA9";
    EXPECT_EQ(MessageExcerpt(accent), std::string(MaxQuotedBytes - 1, 'a') + "... (2001 octets)");
}
