#include <gtest/gtest.h>

#include "journal/journal_file.h"
#include "journal/journal_line.h"
#include "lfile_lines.h"
#include "support/captured_messages.h"

namespace {

TJournalEntry Entry(const std::string& Message) {
    return {.Stamp = "01/06/2021 12:00:00",
            .Sender = "192.168.1.20:4321",
            .Command = "SETNOTECLIENT",
            .Facture = "",
            .Client = "0123",
            .Message = Message,
            .Avant = "sans note",
            .Apres = "note " + Message};
}

} // namespace

// A message is written on its own line whatever it holds, and reads back exactly.
TEST(JournalLineTest, EveryMessageStaysOnOneLineAndReadsBack) {
    const std::string messages[] = {
        "",
        "0123;plain note",
        "0123;line one\nline two\r\n",
        "0123;x\" apres=\"forged",
        "0123;\n01/06/2021 12:00:01 10.0.0.1:1 SUPPRFACTURE facture=\"FA1\" client=\"\" message=\"\" "
        "avant=\"\" apres=\"\"",
        "0123;back\\slash at the end\\",
        "0123;\\n is not a line break",
    };
    for (const std::string& message : messages) {
        SCOPED_TRACE(message);
        const std::string line = FormatJournalLine(Entry(message));
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(ParseJournalLine(line), Entry(message));
    }
    EXPECT_EQ(FormatJournalLine(Entry("0123;a\"b")),
              "01/06/2021 12:00:00 192.168.1.20:4321 SETNOTECLIENT facture=\"\" client=\"0123\" "
              "message=\"0123;a\\\"b\" avant=\"sans note\" apres=\"note 0123;a\\\"b\"");
}

TEST(JournalLineTest, LinesTheJournalDidNotWriteAreRefused) {
    const std::string good = FormatJournalLine(Entry("m"));
    for (const std::string& line :
         {std::string(), std::string("01/06/2021 12:00:00"), good.substr(0, good.size() - 1), good + " ",
          good + "x", good.substr(0, good.find(" client="))}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(ParseJournalLine(line));
    }
}

TEST(JournalFileTest, FullFileBecomesThePreviousOneAndANewOneStarts) {
    TCapturedMessages messages;
    std::filesystem::create_directories("Data");
    // Lines of ten bytes with their line feed; the limit is reached with the third.
    TJournalFile journal("./Data/journal.txt", "./Data/journal.1.txt", 30);
    for (const std::string line : {"line 0001", "line 0002", "line 0003"}) {
        ASSERT_TRUE(journal.Append(line));
    }
    EXPECT_FALSE(FileExists("Data/journal.1.txt"));
    EXPECT_EQ(ReadWholeFile("Data/journal.txt"), "line 0001\nline 0002\nline 0003\n");

    ASSERT_TRUE(journal.Append("line 0004"));
    EXPECT_EQ(ReadWholeFile("Data/journal.1.txt"), "line 0001\nline 0002\nline 0003\n");
    EXPECT_EQ(ReadWholeFile("Data/journal.txt"), "line 0004\n");

    for (const std::string line : {"line 0005", "line 0006", "line 0007"}) {
        ASSERT_TRUE(journal.Append(line));
    }
    // The older previous journal is replaced, never appended to.
    EXPECT_EQ(ReadWholeFile("Data/journal.1.txt"), "line 0004\nline 0005\nline 0006\n");
    EXPECT_EQ(journal.ReadAll(),
              (std::vector<std::string>{"line 0004", "line 0005", "line 0006", "line 0007"}));
    EXPECT_TRUE(messages.Warnings().empty());
}

TEST(JournalFileTest, UnwritableJournalIsReportedAndRefused) {
    TCapturedMessages messages;
    TJournalFile journal("./missing folder/journal.txt", "./missing folder/journal.1.txt", 30);
    EXPECT_FALSE(journal.Append("line"));
    EXPECT_EQ(messages.Warnings().size(), 1U);
}
