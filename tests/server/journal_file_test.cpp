#include <gtest/gtest.h>

#include "journal/journal_file.h"
#include "journal/journal_line.h"
#include "lfile_lines.h"
#include "ltrace_unit.h"
#include "support/captured_messages.h"
#include "support/file_faults.h"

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

TJournalEntry Numbered(const std::string& Message, unsigned long long Number) {
    TJournalEntry entry = Entry(Message);
    entry.Numero = Number;
    return entry;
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

// A line's number and checksum read back; its moment reads to the millisecond, even from a line whose
// rest does not read.
TEST(JournalLineTest, NumberChecksumAndMillisecondsReadBack) {
    TJournalEntry entry = Numbered("0123;x", 42);
    entry.Stamp = "01/06/2021 12:00:00.042";
    entry.Somme = 0x00ab'cdef'0123'4567ULL;
    const std::string line = FormatJournalLine(entry);
    EXPECT_TRUE(line.ends_with(" numero=42 somme=00abcdef01234567")) << line;
    EXPECT_EQ(ParseJournalLine(line), entry);
    EXPECT_EQ(ParseJournalLine(line)->Moment(), MillisecondsOf(EncodeDateTime(2021, 6, 1, 12, 0, 0)) + 42);
    EXPECT_EQ(JournalLineMoment(line.substr(0, 40)), ParseJournalLine(line)->Moment());
    // A line written before lines were numbered: its second's first millisecond, no number, no checksum.
    const std::optional<TJournalEntry> old = ParseJournalLine(FormatJournalLine(Entry("m")));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->Moment(), MillisecondsOf(EncodeDateTime(2021, 6, 1, 12, 0, 0)));
    EXPECT_FALSE(old->Numero || old->Somme);
}

TEST(JournalLineTest, LinesTheJournalDidNotWriteAreRefused) {
    const std::string good = FormatJournalLine(Entry("m"));
    for (const std::string& line :
         {std::string(), std::string("01/06/2021 12:00:00"), good.substr(0, good.size() - 1), good + " ",
          good + "x", good.substr(0, good.find(" client=")), good + " numero=", good + " numero=-1",
          good + " numero=1 somme=12", good + " numero=1 somme=0123456789ABCDEF", good + " somme=x"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(ParseJournalLine(line));
    }
}

// Lines numbered one after the other, across the rotation: once full the file becomes the previous
// journal (the older one replaced, never appended to) and a new one starts.
TEST(JournalFileTest, LinesAreNumberedAcrossTheRotation) {
    TCapturedMessages messages;
    std::filesystem::create_directories("Data");
    const size_t lineSize = FormatJournalLine(Numbered("m", 1)).size() + 1;
    // The limit is reached with the third line.
    TJournalFile journal("./Data/journal.txt", "./Data/journal.1.txt", 3 * lineSize);
    for (unsigned long long n = 1; n <= 7; ++n) {
        TJournalEntry entry = Entry("m");
        ASSERT_TRUE(journal.Append(entry));
        EXPECT_EQ(entry.Numero, n);
        if (n == 3) {
            EXPECT_FALSE(FileExists("Data/journal.1.txt"));
        }
    }
    EXPECT_EQ(ReadWholeFile("Data/journal.1.txt"), FormatJournalLine(Numbered("m", 4)) + "\n" +
                                                       FormatJournalLine(Numbered("m", 5)) + "\n" +
                                                       FormatJournalLine(Numbered("m", 6)) + "\n");
    EXPECT_EQ(journal.ReadAll().size(), 4U);
    // A journal opened afresh goes on from the last number.
    TJournalFile reopened("./Data/journal.txt", "./Data/journal.1.txt", 3 * lineSize);
    EXPECT_EQ(reopened.LastNumber(), 7U);
    EXPECT_TRUE(messages.Warnings().empty());
}

// Lines that cannot be written whole leave nothing: the file as it was, the number unused, the cause
// told to the caller. A cut last line (a crash while it was written) is set aside with a warning, and
// the next line starts a line of its own.
TEST(JournalFileTest, NothingOfALineThatFailsStaysAndACutLastLineIsSetAside) {
    TCapturedMessages messages;
    std::filesystem::create_directories("Data");
    TJournalFile journal;
    TJournalEntry first = Entry("0123;<b>X</b>\n=1+1\x1b");
    ASSERT_TRUE(journal.Append(first));
    const std::string before = ReadWholeFile(TJournalFile::FileName);
    {
        TScopedFileSizeLimit limit(before.size() + 20);
        std::vector<TJournalEntry> entries = {Entry("a"), Entry("b")};
        EXPECT_FALSE(journal.Append(entries));
    }
    EXPECT_EQ(ReadWholeFile(TJournalFile::FileName), before);
    EXPECT_NE(journal.LastFailure().find("File too large"), std::string::npos) << journal.LastFailure();
    TJournalEntry second = Entry("c");
    ASSERT_TRUE(journal.Append(second));
    EXPECT_EQ(second.Numero, 2U);

    const std::string whole = ReadWholeFile(TJournalFile::FileName);
    const std::string fragment = "01/06/2021 12:00:01.000 192.168.1.20:4321 SETN";
    WriteWholeFile(TJournalFile::FileName, whole + fragment);
    TJournalFile afterCrash;
    TJournalEntry third = Entry("d");
    ASSERT_TRUE(afterCrash.Append(third));
    EXPECT_EQ(third.Numero, 3U);
    EXPECT_EQ(ReadWholeFile(TJournalFile::FileName), whole + FormatJournalLine(third) + "\n");
    EXPECT_EQ(ReadWholeFile(TJournalFile::CutLinesFileName), fragment + "\n");
    ASSERT_EQ(messages.Warnings().size(), 1U);
    EXPECT_NE(messages.Warnings()[0].find("coupee"), std::string::npos);
}

TEST(JournalFileTest, UnwritableJournalIsRefusedWithItsCause) {
    TJournalFile journal("./missing folder/journal.txt", "./missing folder/journal.1.txt", 30);
    TJournalEntry entry = Entry("m");
    EXPECT_FALSE(journal.Append(entry));
    EXPECT_NE(journal.LastFailure().find("./missing folder/journal.txt"), std::string::npos);
}
