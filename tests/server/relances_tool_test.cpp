/*
 * Takes reminders from the ledger and the client base to message files, to a relay and to the
 * journal, with a client whose company name carries line breaks, markup and a header of its own.
 * Each TRelances is built from the journal as it stands at that moment, so what one run records
 * decides what the next one sends. The relay and the drawing of statements are replaced by
 * functions that count or answer as the case needs. Limits on file size make the writing of
 * messages and of the journal fail.
 */
#include "tools/relances.h"

#include <filesystem>

#include "journal/journal_file.h"
#include "server/tool_fixture.h"
#include "support/file_faults.h"
#include "support/hostile_texts.h"
#include "tools/dettes.h"

namespace {

class RelancesToolTest : public TToolFixture {
protected:
    // 0001 and 0002 are 40 days past due, never reminded: level 1; 0003 is not late enough; 0004 has
    // no address a message can go to.
    void SetUp() override {
        TToolFixture::SetUp();
        std::filesystem::create_directories("Data");
        WriteWholeFile("Data/Pays.db", "Nom Pays\nCAMEROUN\nFRANCE\n");
        WriteWholeFile("Data/PaysFCFA.db", "Nom Pays\nCAMEROUN\n");
        // Invoices fall due after 30 days, so those 70 days old are 40 days late and the one 40
        // days old is 10 days late, short of the 15 that level 1 asks for. 0002 still owes 300 -
        // 100 = 200.
        LoadLedger({{"0001", {{"FA10001", "due", DaysAgo(70), "1250.40"}}},
                    {"0002", {{"FA20001", "partiel", DaysAgo(70), "300", {{"1", DaysAgo(50), "100"}}}}},
                    {"0003", {{"FA30001", "due", DaysAgo(40), "30"}}},
                    {"0004", {{"FA40001", "due", DaysAgo(70), "30"}}}});
        // A client is eight fields ended by ";" and the next one follows directly, so an empty
        // field must keep its separator or the records after it shift. The address of 0004 holds a
        // line break followed by a second header.
        fClients->StoreClientsDatas("0001;PHARMACIE DU CENTRE;BP 1;DOUALA;CAMEROUN;;;centre@example.com;"
                                    "0002;" +
                                    fHostile + ";RUE 2;PARIS;FRANCE;;;etoile@example.com;" +
                                    "0003;RECENTE;RUE 3;PARIS;FRANCE;;;recente@example.com;"
                                    "0004;SANS ADRESSE;RUE 4;PARIS;FRANCE;;;Centre@Example.com\nBcc: x@y.fr");
        // The escape byte of 0002's company was replaced as the base came in, with a warning.
        fMessages.Clear();
        fRules.Expediteur = "compta@example.com";
        fRules.TexteNiveau = {"Deuxieme.", "Troisieme."};
    }

    // Reads the journal again at each call: a second run only knows of the reminders of the first
    // through a new object. The drawing function must return one statement per document, in a
    // single call for the batch.
    TRelances Relances() {
        return TRelances(*fStore, *fDebts, *fClients, fParts->RelanceSettings, fRules,
                         SentRelances(fParts->JournalFile.ReadAll()), Output(),
                         [this](const std::vector<TRichDocument>& Documents) {
                             ++fDrawings;
                             return std::vector<std::string>(Documents.size(), "%PDF-1.4 releve");
                         });
    }

    // Every header line of a message: up to its first empty line, the folded lines apart.
    static std::vector<std::string> HeaderLines(const std::string& Message) {
        // For "A: 1", "B: 2" and an empty line, the ends found are 4, 10 and 12; the last equals
        // its start and stops the loop. A lone line feed is not a line end here, so it stays
        // inside its line, where the test of the characters finds it.
        std::vector<std::string> lines;
        for (size_t start = 0; start < Message.size();) {
            const size_t end = Message.find("\r\n", start);
            if (end == start || end == std::string::npos) {
                break;
            }
            lines.push_back(Message.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    // One name with each kind of trouble: a line break, markup, a header, a formula, an escape
    // byte, a letter outside ASCII, and enough letters to pass the length of a header line.
    std::string fHostile = "PHARMACIE\n" + HostileTexts()[0] + " Bcc: pirate@example.com =1+1 \x1b ÉTOILE" +
                           std::string(80, 'X');
    TRelanceRules fRules;
    int fDrawings = 0;
};

} // namespace

TEST_F(RelancesToolTest, EachDueClientGetsAMessageWhoseHeadersNoOutsideTextCanAddTo) {
    ASSERT_TRUE(Relances().Prepare("out"));
    EXPECT_EQ(fLines, (std::vector<std::string>{"0001 niveau 1 centre@example.com",
                                                "0002 niveau 1 etoile@example.com", "2 messages prets"}));
    EXPECT_EQ(fDrawings, 1); // the statements of a batch are drawn together
    EXPECT_FALSE(std::filesystem::exists("out/0003.eml"));
    EXPECT_FALSE(std::filesystem::exists("out/0004.eml"));
    // The one warning is for 0004. Client 0003 is simply not due, which is no reason to warn.
    ASSERT_EQ(fMessages.Warnings().size(), 1U);
    EXPECT_NE(fMessages.Warnings()[0].find("pas de message pour le client 0004"), std::string::npos);

    const std::string message = ReadWholeFile("out/0002.eml");
    std::vector<std::string> names;
    for (const std::string& line : HeaderLines(message)) {
        SCOPED_TRACE(line);
        // 78 characters is the length the mail standard recommends for a line, so the long name
        // has to be folded.
        EXPECT_LE(line.size(), 78U);
        for (const char c : line) {
            // Printable ASCII only. Bytes of UTF-8 fail as well, whether char is signed or not:
            // they are below 0x20 or above 0x7F.
            EXPECT_TRUE(c >= 0x20 && c < 0x7F);
        }
        // A line that begins with a blank continues the header above it and has no name.
        // HeaderLines returns no empty line, so the first character exists.
        if (line[0] != ' ') {
            names.push_back(line.substr(0, line.find(':')));
        }
    }
    // The exact list, so a header added by the company's name would show as one more entry.
    EXPECT_EQ(names, (std::vector<std::string>{"From", "To", "Reply-To", "Subject", "Date", "Message-ID",
                                               "MIME-Version", "Content-Type"}));
    EXPECT_EQ(message.substr(0, message.find("\r\n\r\n")).find("Bcc"), std::string::npos);
    // The subject is an encoded word in base64, which is why the "Bcc" of the company's name
    // cannot be found in the header block as text.
    EXPECT_NE(message.find("\r\nSubject: =?UTF-8?B?"), std::string::npos);
    EXPECT_NE(message.find("\r\nReply-To: compta@example.com\r\n"), std::string::npos);
    // Stops before the offset from UTC, which depends on the machine's time zone.
    EXPECT_NE(message.find("\r\nDate: Tue, 1 Jun 2021 12:00:00 "), std::string::npos);
    EXPECT_NE(message.find("\r\nMessage-ID: <relance.01062021120000.30303032."), std::string::npos);
    // The plain subject of a plain company is written as it is.
    EXPECT_NE(ReadWholeFile("out/0001.eml").find("\r\nSubject: Relance PHARMACIE DU CENTRE\r\n"),
              std::string::npos);
}

TEST_F(RelancesToolTest, AMessageThatCannotBeWrittenIsNotWrittenAtAllAndStopsTheRun) {
    ASSERT_TRUE(Relances().Prepare("out"));
    const std::string before = ReadWholeFile("out/0001.eml");
    // Without this the lines of the first, successful run would still be there for the check that
    // the failed one printed nothing.
    fLines.clear();
    {
        // 100 bytes are too few for a message. The file of the first run has to survive the
        // failure whole, and no partial copy may stay under the temporary name.
        const TScopedFileSizeLimit limit(100);
        EXPECT_FALSE(Relances().Prepare("out"));
    }
    EXPECT_EQ(ReadWholeFile("out/0001.eml"), before);
    EXPECT_FALSE(std::filesystem::exists("out/0001.eml.tmp"));
    EXPECT_TRUE(fLines.empty());
    ASSERT_FALSE(fMessages.Errors().empty());
    EXPECT_NE(fMessages.Errors()[0].find("relances : messages non ecrits"), std::string::npos)
        << fMessages.Errors()[0];
}

TEST_F(RelancesToolTest, OnlyWhatTheRelayAcceptedIsRecordedAndSentAgainNever) {
    std::vector<std::string> sentTo;
    const auto relay = [&](const std::string& From, const std::string& To, const std::string& Message) {
        EXPECT_EQ(From, "compta@example.com");
        EXPECT_NE(Message.find("\r\n\r\n"), std::string::npos);
        sentTo.push_back(To);
        if (To == "etoile@example.com") {
            return TRelayAnswer{.Accepted = false, .Words = "550 5.1.1 inconnue"};
        }
        return TRelayAnswer{.Accepted = true, .Words = "250 Ok"};
    };
    // False as soon as one message is refused, though the other was sent. The refusal of 0002 does
    // not stop the run.
    EXPECT_FALSE(Relances().Send(relay, fParts->Journal, TRelances::OperatorSender));
    EXPECT_EQ(sentTo, (std::vector<std::string>{"centre@example.com", "etoile@example.com"}));
    ASSERT_EQ(fMessages.Errors().size(), 2U);
    EXPECT_NE(fMessages.Errors()[0].find("client 0002 a etoile@example.com : 550 5.1.1 inconnue"),
              std::string::npos)
        << fMessages.Errors()[0];
    EXPECT_EQ(fLines.back(), "1 relances envoyees, 1 refusees");
    // Only 0001 has a line in the journal. The refused 0002 has none, and so it is still due in
    // the next run.
    const TSentRelances sent = SentRelances(fParts->JournalFile.ReadAll());
    ASSERT_EQ(sent.size(), 1U);
    ASSERT_EQ(sent.at("0001").size(), 1U);
    EXPECT_EQ(sent.at("0001")[0].Level, 1);
    EXPECT_EQ(sent.at("0001")[0].Factures, std::vector<std::string>{"FA10001"});
    EXPECT_GE(fYields, 2); // the workstations are served between two messages

    // Later the same day: only the one refused goes.
    sentTo.clear();
    // Moves the clock by a tenth of a day, 2 h 24 min. The reminder recorded for 0001 is then far
    // from 15 days old, which keeps that client out; 0002 is tried again and refused again, hence
    // the second false.
    SetNow(Today() + 0.1);
    EXPECT_FALSE(Relances().Send(relay, fParts->Journal, TRelances::OperatorSender));
    EXPECT_EQ(sentTo, std::vector<std::string>{"etoile@example.com"});
}

TEST_F(RelancesToolTest, AReminderThatCannotBeRecordedStopsTheRunBeforeTheNext) {
    int sends = 0;
    const auto relay = [&](const std::string&, const std::string&, const std::string&) {
        ++sends;
        return TRelayAnswer{.Accepted = true, .Words = "250 Ok"};
    };
    {
        // The relay still accepts, but the journal cannot take a full line. The message is gone
        // and cannot be called back, so going on would send more reminders that a later run would
        // not know of and would send again. Two clients are due, so a count of 1 shows the stop.
        const TScopedFileSizeLimit limit(10);
        EXPECT_FALSE(Relances().Send(relay, fParts->Journal, TRelances::OperatorSender));
    }
    EXPECT_EQ(sends, 1);
    ASSERT_FALSE(fMessages.Errors().empty());
    EXPECT_NE(fMessages.Errors().back().find("relance envoyee au client 0001 mais non inscrite au journal"),
              std::string::npos)
        << fMessages.Errors().back();
}

TEST_F(RelancesToolTest, TheListAndTheDebtsTableKeepOutsideTextInItsCells) {
    TRelances relances = Relances();
    // Three clients are 40 days late; the fourth line is the heading.
    EXPECT_EQ(relances.List(Today(), true), 3U);
    ASSERT_EQ(fLines.size(), 4U);
    EXPECT_EQ(fLines[1], "0001;PHARMACIE DU CENTRE;1;1 250,40;" + DaysAgo(40) + ";");
    // The line break of the name is written as a backslash and an n, so the client stays on one
    // line of the table.
    EXPECT_TRUE(fLines[2].starts_with("0002;PHARMACIE\\n<b>X</b>")) << fLines[2];
    EXPECT_TRUE(fLines[2].ends_with(";1;200,00;" + DaysAgo(40) + ";")) << fLines[2];

    fLines.clear();
    TDettes(*fStore, *fDebts, *fClients, Output()).Run(true);
    // The heading and all four clients, as 0003 owes money too, late or not. The average delay is
    // empty and the late count 0 because none of them has an invoice paid in full.
    ASSERT_EQ(fLines.size(), 5U);
    EXPECT_EQ(fLines[0], "Code;Societe;Dette;Score;Delai moyen (jours);Payees en retard");
    EXPECT_EQ(fLines[1], "0001;PHARMACIE DU CENTRE;1 250,40;100;;0");
    EXPECT_TRUE(fLines[2].starts_with("0002;PHARMACIE\\n<b>X</b>")) << fLines[2];
}
