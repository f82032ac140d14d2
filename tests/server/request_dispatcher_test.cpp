/*
 * Sends requests to the server's dispatcher and checks the reply, the log, the errors shown and
 * the saved ledger. Request returns the reply; the traces are then read from
 * fConsole.Kestrune_Memo, from fMessages and from the files under Data. An ordinary request adds
 * two lines to the log, one for the question and one for the answer, while pings share a line of
 * dashes; the expected indexes and counts rest on that. The expected stamps are constant, so whole
 * lines can be compared.
 */
#include "server/server_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "lfile_lines.h"
#include "support/qt_application.h"

namespace {

class DispatcherTest : public TServerFixture {
protected:
    void SetUp() override {
        TServerFixture::SetUp();
        LoadLedger({{"0123", {{"FA10001", "due", DaysAgo(40), "1530,4", {}}}, "relancer en mai"},
                    {"0456", {{"FA10002", "due", DaysAgo(5), "200", {}}}}});
    }
    // Needs a log that is not empty. The reference points into the log, so a later request can
    // invalidate it.
    const std::string& LastLogLine() const { return fConsole.Kestrune_Memo.back(); }
    std::string LogText() const {
        std::string text;
        for (const std::string& line : fConsole.Kestrune_Memo) {
            text += line + '\n';
        }
        return text;
    }
};

} // namespace

// The heading takes 45 characters, so a full line stands for 56 pings. 120 pings make two full
// lines (112) and a third for the 8 left: its heading and 7 dashes.
TEST_F(DispatcherTest, PingsGrowOneLineOfDashesUpToAHundredCharacters) {
    for (int i = 0; i < 120; ++i) {
        EXPECT_EQ(Request("test", ""), "ok");
    }
    const std::string first = "TEST - 01/06/2021 12:00:00 - IP 192.168.1.20 ";
    // A line takes its first ping and 55 dashes; the ping after a full line starts a new one.
    const std::string full = first + std::string(100 - first.size(), '-');
    EXPECT_EQ(fConsole.Kestrune_Memo, (std::vector<std::string>{full, full, first + std::string(7, '-')}));
}

TEST_F(DispatcherTest, RequestsAndRepliesAreLoggedAndTheLogFileWritten) {
    Request("GETNOTECLIENT", "0123");
    EXPECT_EQ(fConsole.Kestrune_Memo, (std::vector<std::string>{
                                          "-- 01/06/2021 12:00:00 -- ID GETNOTECLIENT MSG 0123",
                                          "-- 01/06/2021 12:00:00 -- Reponse : 0123;relancer en mai",
                                      }));
    EXPECT_EQ(ReadWholeFile("Data/logsKestrune_Server.txt"),
              "-- 01/06/2021 12:00:00 -- ID GETNOTECLIENT MSG 0123\n"
              "-- 01/06/2021 12:00:00 -- Reponse : 0123;relancer en mai\n");

    const std::string longNote(250, 'n');
    Request("SETNOTECLIENT", "0123;" + longNote);
    Request("GETNOTECLIENT", "0123");
    const std::string reply = "0123;" + longNote;
    // The reply has 255 bytes, over the 200 that are logged, so the line says "Debut de Reponse"
    // and keeps the code, the semicolon and 195 letters.
    EXPECT_EQ(LastLogLine(), "-- 01/06/2021 12:00:00 -- Debut de Reponse : " + reply.substr(0, 200));
}

// While the server serves, the log file is rewritten once for a burst of requests, a moment after
// the first, and at once when the saves stop being deferred (the close).
TEST_F(DispatcherTest, WhileLogSavesAreDeferredABurstWritesTheLogFileOnce) {
    TQtApplicationForTests qt;
    const char* const logFile = "Data/logsKestrune_Server.txt";
    fConsole.DeferLogSaves(true);
    Request("GETNOTECLIENT", "0123");
    Request("test", "");
    Request("DETTECLIENT", "0456");
    EXPECT_FALSE(std::filesystem::exists(logFile));
    const QDeadlineTimer deadline(10000);
    // No event has been processed before this loop, so the pending save could not run. The
    // deadline keeps a save that never comes from hanging the test.
    while (!std::filesystem::exists(logFile) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_EQ(ReadWholeFile(logFile), LogText());
    // Two lines for each of the two client requests and one for the ping.
    EXPECT_EQ(fConsole.Kestrune_Memo.size(), 5u);

    // These lines are in memory only, as no event is processed after them; ending the deferral
    // writes them before the call returns.
    Request("GETNOTECLIENT", "0456");
    EXPECT_NE(ReadWholeFile(logFile), LogText());
    fConsole.DeferLogSaves(false);
    EXPECT_EQ(ReadWholeFile(logFile), LogText());
}

TEST_F(DispatcherTest, ARequestSavesTheLedgerWhenItChanged) {
    // The first save writes the ledger as the store holds it.
    WriteWholeFile("Data/Paiements.xml", "scribbled over");
    Request("test", "");
    EXPECT_NE(ReadWholeFile("Data/Paiements.xml").find("<code>0123</code>"), std::string::npos);
    // A request that changes nothing writes nothing; one that changes the ledger writes it.
    WriteWholeFile("Data/Paiements.xml", "scribbled over");
    // The overwritten text serves as a witness: as long as it is there, no save took place.
    Request("GETNOTECLIENT", "0123");
    EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), "scribbled over");
    Request("SETNOTECLIENT", "0123;rappeler");
    EXPECT_NE(ReadWholeFile("Data/Paiements.xml").find("<notes_publiques>rappeler</notes_publiques>"),
              std::string::npos);
}

// An unknown name and a refused parameter end the same way, with an empty reply and one error.
// Client codes of three or five digits are refused, and names are matched by case, so dettEclient
// is unknown.
TEST_F(DispatcherTest, UnknownCommandsAndFailedChecksAreReportedAndAnsweredEmpty) {
    const struct {
        const char* id;
        const char* msg;
    } cases[] = {{"GRILLEFACTURESX", "0123"},  {"DETTECLIENT", "ABC"},      {"GETNOTECLIENT", "123"},
                 {"SETNOTECLIENT", "12345;x"}, {"UPDATEGRILLECLIENTS", ""}, {"dettEclient", "0123"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        fMessages.Clear();
        EXPECT_EQ(Request(c.id, c.msg), "");
        // Join puts a space between its parts, so the last part comes after two spaces, one of
        // them from "or bad param : ".
        const std::string expected = TMessenger::Join(
            "Kestrune_Server_Project.onReceiveKestrune : Id non reconnu :", c.id, "or bad param : ", c.msg);
        EXPECT_EQ(fMessages.Shown(), std::vector<std::string>{"Error:" + expected});
    }
}

// SETNOTECLIENT answers "ok" when one note replaces another; a first note and a removal answer
// with an empty text, which is no failure here. A semicolon ends the note, so "perdu" is dropped.
TEST_F(DispatcherTest, NotesAreSetReplacedAndRemoved) {
    EXPECT_EQ(Request("GETNOTECLIENT", "0456"), "0456;");
    EXPECT_EQ(Request("SETNOTECLIENT", "0456;appeler lundi. a-b=c;perdu"), "");
    EXPECT_EQ(Request("GETNOTECLIENT", "0456"), "0456;appeler lundi. a-b=c");
    EXPECT_EQ(Request("SETNOTECLIENT", "0456;rappeler"), "ok");
    EXPECT_EQ(Request("GETNOTECLIENT", "0456"), "0456;rappeler");
    EXPECT_EQ(Request("SETNOTECLIENT", "0456;"), "");
    EXPECT_EQ(Request("GETNOTECLIENT", "0456"), "0456;");
    // A client the ledger does not hold yet gets an element with its note alone.
    EXPECT_EQ(Request("SETNOTECLIENT", "0789;nouveau"), "");
    EXPECT_EQ(Request("GETNOTECLIENT", "0789"), "0789;nouveau");
    EXPECT_NE(ReadWholeFile("Data/Paiements.xml")
                  .find("    <client code=\"0789\">\n      <notes_publiques>nouveau</notes_publiques>\n    "
                        "</client>"),
              std::string::npos);
}

TEST_F(DispatcherTest, DetteClientServesDebtScoreAndNote) {
    EXPECT_EQ(Request("DETTECLIENT", "0123"), "0123;1530;0;relancer en mai");
    // The base is a flat run of eight fields per client with no mark between clients. The four
    // semicolons after CAMEROUN close the country and three empty fields; one fewer would shift
    // the fields of 0456. The score of 0123 is 0 until this base arrives.
    fClients->onReceiveClients(ClientBaseRequestId, "0123;PHARMACIE DU CENTRE;BP 1;DOUALA;CAMEROUN;;;;"
                                                    "0456;PHARMACIE DE LA PAIX;RUE 2;DAKAR;SENEGAL;;;");
    EXPECT_EQ(Request("DETTECLIENT", "0123"), "0123;1530;100;relancer en mai");
    EXPECT_EQ(Request("DETTECLIENT", "0456"), "0456;200;50;");
    // A well-formed code that neither the ledger nor the base holds is answered with zeros, not
    // refused as ABC is.
    EXPECT_EQ(Request("DETTECLIENT", "0999"), "0999;0;0;");
}

TEST_F(DispatcherTest, TheLogStaysUnderTwoThousandLines) {
    // The request adds two lines, 2001 in all, and the two oldest go: 1997 older lines remain, at
    // indexes 0 to 1996.
    fConsole.Kestrune_Memo.assign(1999, "older");
    Request("GETNOTECLIENT", "0456");
    ASSERT_EQ(fConsole.Kestrune_Memo.size(), 1999u);
    EXPECT_EQ(fConsole.Kestrune_Memo[1996], "older");
    EXPECT_EQ(LastLogLine(), "-- 01/06/2021 12:00:00 -- Reponse : 0456;");
}

TEST_F(DispatcherTest, ALongRequestIsQuotedByItsBeginningInTheLogAndTheTrace) {
    const std::string huge(100000, 'x');
    EXPECT_EQ(Request("DETTECLIENT", huge), "");
    const std::string quoted = MessageExcerpt(huge);
    // The expected lines are built with MessageExcerpt too, so its length is checked apart; an
    // excerpt that shortened nothing would otherwise pass.
    ASSERT_EQ(quoted.size(), MaxQuotedBytes + std::string("... (100000 octets)").size());
    EXPECT_EQ(fConsole.Kestrune_Memo.front(), "-- 01/06/2021 12:00:00 -- ID DETTECLIENT MSG " + quoted);
    ASSERT_EQ(fMessages.Errors().size(), 1u);
    EXPECT_TRUE(fMessages.Errors()[0].ends_with("or bad param :  " + quoted));
    EXPECT_EQ(Request(huge, ""), "");
    EXPECT_EQ(fConsole.Kestrune_Memo[2], "-- 01/06/2021 12:00:00 -- ID " + quoted + " MSG ");
}

// A note with a line break would otherwise write a genuine-looking line of its own into the log; a
// terminal escape would reach whoever reads the file. Each request and each reply stays one line,
// on screen and in the file, so the bound counts the file's lines.
TEST_F(DispatcherTest, EachRequestAndReplyIsOneLineOfTheLogWhateverTheyQuote) {
    const std::string forged = "x\n-- 16/12/2026 05:00:00 -- Reponse : ok";
    const std::string shown = "x\\n-- 16/12/2026 05:00:00 -- Reponse : ok";
    // Three requests add six lines to these 1996, which makes 2002, so the three oldest go and
    // 1999 remain.
    fConsole.Kestrune_Memo.assign(1996, "older");
    Request("SETNOTECLIENT", "0123;" + forged);
    Request("GETNOTECLIENT", "0123");
    Request("GRILLEFACTURES", "\x1b[2J<b>X</b>\r\x01");
    const std::string stamp = "-- 01/06/2021 12:00:00 -- ";
    ASSERT_EQ(fConsole.Kestrune_Memo.size(), 1999u);
    EXPECT_EQ(std::vector<std::string>(fConsole.Kestrune_Memo.end() - 6, fConsole.Kestrune_Memo.end()),
              (std::vector<std::string>{
                  stamp + "ID SETNOTECLIENT MSG 0123;" + shown,
                  stamp + "Reponse : ok",
                  stamp + "ID GETNOTECLIENT MSG 0123",
                  stamp + "Reponse : 0123;" + shown,
                  stamp + "ID GRILLEFACTURES MSG \\x1b[2J<b>X</b>\\r\\x01",
                  stamp + "Reponse : ",
              }));
    // A raw line break in the file would split an entry and give more lines than the memory holds.
    EXPECT_EQ(SplitLines(ReadWholeFile("Data/logsKestrune_Server.txt")), fConsole.Kestrune_Memo);
    ASSERT_EQ(fMessages.Errors().size(), 1u);
    EXPECT_TRUE(fMessages.Errors()[0].ends_with("\\x1b[2J<b>X</b>\\r\\x01")) << fMessages.Errors()[0];
}

TEST_F(DispatcherTest, ALongReplyIsCutBeforeTheCharacterAcrossItsTwoHundredthByte) {
    // "é" takes the reply's bytes 199 and 200.
    Request("SETNOTECLIENT", "0123;" + std::string(194, 'n') + "\xC3\xA9" + std::string(50, 'n'));
    Request("GETNOTECLIENT", "0123");
    // The code and its semicolon take 5 bytes and the letters 194, so a cut at 200 would keep the
    // first byte of "é" alone, which is not valid UTF-8. The quoted part stops at 199 bytes
    // instead.
    EXPECT_EQ(LastLogLine(), "-- 01/06/2021 12:00:00 -- Debut de Reponse : 0123;" + std::string(194, 'n'));
}
