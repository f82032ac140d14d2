#include "ltrace_unit.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

#include "support/captured_messages.h"
#include "support/qt_application.h"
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

// A request quoted in a report cannot add a line of its own (a fake notice block) nor steer the
// terminal: the memo, the file, the box and the labels get one printable line per report.
TEST_F(MessengerTest, WhatAReportQuotesStaysInItsOneLine) {
    const std::string forged = "0101;x\n\n-----Show-----\nBase corrompue\r\x1b[2J\x01";
    const std::string shown = "0101;x\\n\\n-----Show-----\\nBase corrompue\\r\\x1b[2J\\x01";
    M.Error("requete :", forged);
    M.Warning(forged);
    M.Mess(forged);
    M.Suivi(2, forged);
    EXPECT_EQ(fForm.Trace_Memo,
              (std::vector<std::string>{"", "----------ERROR----------", "requete : " + shown,
                                        "---Warning---", shown, shown}));
    EXPECT_EQ(ReadWholeFile("trace.txt"),
              "\n----------ERROR----------\nrequete : " + shown + "\n---Warning---\n" + shown + "\n");
    EXPECT_EQ(fShown, std::vector<std::string>{"Error:requete : " + shown});
    EXPECT_EQ(fForm.Labels[1], shown);
}

// A tool beside a running server keeps its trace from the server's file.
TEST_F(MessengerTest, WithoutATraceFileNothingIsWritten) {
    M.SetTraceFile("");
    M.Error("x");
    M.SetTraceFile(TMessenger::DefaultTraceFile);
    EXPECT_FALSE(std::filesystem::exists("trace.txt"));
    M.Warning("y");
    EXPECT_EQ(ReadWholeFile("trace.txt"), "\n----------ERROR----------\nx\n---Warning---\ny\n");
}

TEST_F(MessengerTest, PlainMessagesReachTheFileOnlyWithTheNextSave) {
    M.Mess("", "b");
    EXPECT_EQ(fForm.Trace_Memo.back(), " b");
    EXPECT_FALSE(std::filesystem::exists("trace.txt"));
}

TEST_F(MessengerTest, SuiviSetsOneOfTenLabelsAndNotifiesOnlyANewText) {
    std::vector<TTrace_Form::TChange> changes;
    fForm.OnChange = [&](TTrace_Form::TChange What) { changes.push_back(What); };
    M.Suivi(1, "taille buffer :", 3);
    M.Suivi(1, "taille buffer :", 3);
    M.Suivi(10, "x");
    M.Suivi(11, "ignored");
    EXPECT_EQ(fForm.Labels[0], "taille buffer : 3");
    EXPECT_EQ(fForm.Labels[9], "x");
    using enum TTrace_Form::TChange;
    EXPECT_EQ(changes, (std::vector{Labels, Labels}));
    M.Mess("m");
    fForm.Button1Click();
    EXPECT_TRUE(fForm.Trace_Memo.empty());
    EXPECT_EQ(changes, (std::vector{Labels, Labels, Memo, Memo}));
}

// A flood of warnings keeps the memo to its newest lines, and while saves are deferred the file is
// written once, when the event loop comes back, with the memo as it then stands.
TEST_F(MessengerTest, FloodOfWarningsIsBoundedAndSavedOncePerPass) {
    TQtApplicationForTests qt;
    M.DeferSaves(true);
    for (int i = 1; i <= 20000; ++i) {
        M.Warning("datagramme", i);
    }
    EXPECT_LE(fForm.Trace_Memo.size(), static_cast<size_t>(TTrace_Form::MaxMemoLines));
    EXPECT_GE(fForm.Trace_Memo.size(), static_cast<size_t>(TTrace_Form::MaxMemoLines - 2));
    EXPECT_EQ(fForm.Trace_Memo.back(), "datagramme 20000");
    EXPECT_FALSE(std::filesystem::exists("trace.txt"));

    QCoreApplication::processEvents();
    const std::string saved = ReadWholeFile("trace.txt");
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), static_cast<long>(fForm.Trace_Memo.size()));
    EXPECT_TRUE(saved.ends_with("---Warning---\ndatagramme 20000\n"));

    // Written once: removing the file shows whether a later pass writes it again uncalled.
    std::filesystem::remove("trace.txt");
    QCoreApplication::processEvents();
    EXPECT_FALSE(std::filesystem::exists("trace.txt"));

    // The save still waiting when deferring stops (the program's way out) is written.
    M.Warning("final");
    M.DeferSaves(false);
    EXPECT_TRUE(ReadWholeFile("trace.txt").ends_with("final\n"));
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
