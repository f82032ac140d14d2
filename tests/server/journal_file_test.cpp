#include <gtest/gtest.h>

#include "journal/journal_file.h"
#include "journal/journal_line.h"
#include "lfile_lines.h"
#include "ltrace_unit.h"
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

// A message longer than the excerpt is kept whole in a last field, so that the change can be made
// again; a short one writes the line as it always was, and a line written before the whole message
// was kept reads back without it.
TEST(JournalLineTest, ALongMessageIsKeptWholeAndOldLinesStillRead) {
    const std::string whole = "0123;" + std::string(3000, 'n') + "\n=1+1\x1b<b>X</b>";
    TJournalEntry entry = Entry("");
    SetJournalMessage(entry, whole);
    EXPECT_EQ(entry.Message, MessageExcerpt(whole));
    const std::string line = FormatJournalLine(entry);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    EXPECT_NE(line.find(" apres=\"note \" entier=\"0123;nnn"), std::string::npos);
    const std::optional<TJournalEntry> read = ParseJournalLine(line);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->WholeMessage(), whole);

    TJournalEntry shortOne = Entry("");
    SetJournalMessage(shortOne, "0123;court");
    EXPECT_EQ(FormatJournalLine(shortOne).find(" entier="), std::string::npos);
    EXPECT_EQ(ParseJournalLine(FormatJournalLine(shortOne))->WholeMessage(), "0123;court");

    // As the journal wrote a long message before: its excerpt only, which cannot be made again.
    const std::optional<TJournalEntry> old =
        ParseJournalLine(FormatJournalLine(Entry(MessageExcerpt(whole))));
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->WholeMessage());
    EXPECT_FALSE(ParseJournalLine(line + " entier=\"x\""));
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
