/*
 * Sends requests to a server on a small ledger and checks that the answer, the ledger's file and
 * the journal tell the same story. Most tests send a request, then read Data/Paiements.xml and the
 * journal back from disk and compare them with their contents before it. The failure tests put a
 * file size limit around a single request, so that either the ledger or the journal line cannot be
 * written, and then repeat a change without the limit. The last test replays the journal of a
 * random run and compares the result with the live ledger.
 */
#include <map>
#include <random>
#include <sys/stat.h>

#include "journal/journal_file.h"
#include "journal/journal_line.h"
#include "lfile_checksum.h"
#include "ltrace_unit.h"
#include "server/server_fixture.h"
#include "support/file_faults.h"

namespace {

class JournalRequestsTest : public TServerFixture {
protected:
    // The amounts matter to the expected states: FA10002 is 200 with 50 paid, hence "reste du
    // 150", and 0789 holds a single invoice, so it disappears with its last one.
    void SetUp() override {
        TServerFixture::SetUp();
        LoadLedger(std::vector<TClientData>{
            {"0123",
             {{"FA10001", "due", "01/05/2021", "100"},
              {"FA10002", "partiel", "01/05/2021", "200", {{"1", "02/05/2021", "50"}}}},
             "ancienne"},
            {"0789", {{"FA20001", "due", "01/05/2021", "300"}}},
        });
    }

    // A line that does not parse fails the test but is left out of the result, so sizes taken from
    // here count parsed lines only. The check is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    std::vector<TJournalEntry> Journal() const {
        std::vector<TJournalEntry> entries;
        for (const std::string& line : TJournalFile().ReadAll()) {
            const std::optional<TJournalEntry> entry = ParseJournalLine(line);
            EXPECT_TRUE(entry) << line;
            if (entry) {
                entries.push_back(*entry);
            }
        }
        return entries;
    }
};

} // namespace

// Requests in sequence on one ledger: each accepted change adds exactly its line, anything refused
// or not a change adds none.
TEST_F(JournalRequestsTest, OneLinePerAcceptedChangeNoneForARefusedOne) {
    // The order of the steps counts, as each starts from the ledger the earlier ones left. FA30001
    // is first added to 0789, so removing FA20001 leaves that client one invoice; removing FA30001
    // then takes the client away too, and only that line says "client supprime". Setting the same
    // note twice gives one line, for the second changes nothing.
    const struct {
        std::string id;
        std::string msg;
        // Empty when no line is expected.
        std::string facture;
        std::string client;
        std::string avant;
        std::string apres;
    } steps[] = {
        {"ADDFACTURE", "FA30001;01/06/2021;0789;PHARMA;150", "FA30001", "0789", "absente",
         "statut due, reste du 150, paiements 0"},
        {"ADDFACTURE", "FA10001;01/06/2021;0789;AUTRE;5", "", "", "", ""},
        {"ADDPAIEMENT", "FA10001;01/06/2021;30;acompte", "FA10001", "0123",
         "statut due, reste du 100, paiements 0", "statut partiel, reste du 70, paiements 1"},
        {"ADDPAIEMENT", "FA99999;01/06/2021;30;inconnue", "", "", "", ""},
        {"ADDPAIEMENT", "FA10001;pas une date;30;", "", "", "", ""},
        {"SUPPRPAIEMENT", "FA10002;1", "FA10002", "0123", "statut partiel, reste du 150, paiements 1",
         "statut due, reste du 200, paiements 0"},
        {"SUPPRPAIEMENT", "FA10002;7", "", "", "", ""},
        {"SUPPRFACTURE", "FA20001", "FA20001", "0789", "statut due, reste du 300, paiements 0", "absente"},
        {"SUPPRFACTURE", "FA30001", "FA30001", "0789", "statut due, reste du 150, paiements 0",
         "absente, client supprime"},
        {"SUPPRFACTURE", "FA99999", "", "", "", ""},
        {"SETNOTECLIENT", "0123;nouvelle", "", "0123", "note ancienne", "note nouvelle"},
        {"SETNOTECLIENT", "0123;nouvelle", "", "", "", ""},
        {"SETNOTECLIENT", "0123;", "", "0123", "note nouvelle", "sans note"},
        {"GRILLEFACTURES", "0123", "", "", "", ""},
        {"NONCOMMANDE", "0123", "", "", "", ""},
    };
    size_t lines = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.id + " " + step.msg);
        Request(step.id, step.msg);
        const std::vector<TJournalEntry> journal = Journal();
        // The state after the change decides whether a line is expected, not the invoice: a note's
        // line has no invoice, but its state is never empty, a cleared note being "sans note".
        if (step.apres.empty()) {
            EXPECT_EQ(journal.size(), lines);
            continue;
        }
        // The count goes up inside the assertion, so below it is also the number the new line must
        // carry: 1 for the first accepted step.
        ASSERT_EQ(journal.size(), ++lines);
        // The text of the line is compared whole, and its checksum with that of the file as it is
        // now: the line must describe the ledger after the change, not before it.
        EXPECT_EQ(TJournalFile().ReadAll().back(),
                  FormatJournalLine({.Stamp = "01/06/2021 12:00:00.000",
                                     .Sender = "192.168.1.20:4321",
                                     .Command = step.id,
                                     .Facture = step.facture,
                                     .Client = step.client,
                                     .Message = step.msg,
                                     .Avant = step.avant,
                                     .Apres = step.apres,
                                     .Numero = lines,
                                     .Somme = FileChecksumOf("Data/Paiements.xml")}));
    }
}

// On a full disk a change is refused as a bad one is: answered empty, undone (every read-back agrees
// with the file, the grid row too), journaled nowhere, and reported with its cause. Once the disk
// takes writes again, changes are kept again.
TEST_F(JournalRequestsTest, AChangeTheDiskRefusesIsUndoneAndNeitherAnsweredAsDoneNorJournaled) {
    // Saving first puts the file in the store's own layout, so that a later difference can only
    // come from a change.
    fStore->Save();
    const std::string saved = ReadWholeFile("Data/Paiements.xml");
    fClients->onReceiveClients("GRILLECLIENTSPOURKESTRUNE", "0123;PHARMACIE;;DOUALA;CAMEROUN;;;");
    const std::string grid = fClients->BuildGrilleClients();
    const std::string payments = Request("GRILLEPAIEMENTS", "FA10001");
    fMessages.Clear();
    for (const auto& [id, msg] : std::vector<std::pair<std::string, std::string>>{
             {"ADDPAIEMENT", "FA10001;01/06/2021;30;acompte"},
             {"ADDFACTURE", "FA30001;01/06/2021;0456;PHARMA;150"},
             {"SUPPRFACTURE", "FA10002"},
             {"SETNOTECLIENT", "0123;nouvelle"}}) {
        SCOPED_TRACE(id);
        {
            // The ledger does not fit in 64 bytes, so its save fails. The limit ends with this
            // block, before the read-backs.
            TScopedFileSizeLimit fullDisk(64);
            EXPECT_EQ(Request(id, msg), "");
        }
        EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), saved);
        EXPECT_EQ(Request("GRILLEPAIEMENTS", "FA10001"), payments);
        EXPECT_EQ(Request("GETNOTECLIENT", "0123"), "0123;ancienne");
        // The answer keeps the invoices not yet in the ledger: FA30001 must still be unknown, its
        // addition undone, and FA10002 still known, its removal undone.
        EXPECT_EQ(Request("FILTREFACTURESDEJAENREGISTREES", "FA30001;FA10002"), "FA30001");
        EXPECT_EQ(fClients->BuildGrilleClients(), grid);
        EXPECT_TRUE(Journal().empty());
        const std::vector<std::string> shown = fMessages.Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("File too large ; modification annulee : " + id + " " + msg),
                  std::string::npos)
            << shown[0];
        fMessages.Clear();
    }
    // The file refused was left intact, and is still known as the one written: no false warning, no
    // rewrite of it.
    const auto inode = [] {
        // Comparing contents would not show a file replaced by an identical one; a new inode does.
        struct stat status {};
        stat("Data/Paiements.xml", &status);
        return status.st_ino;
    };
    const ino_t written = inode();
    EXPECT_TRUE(fStore->EnsureSaved());
    EXPECT_EQ(fMessages.Warnings(), std::vector<std::string>{});
    EXPECT_EQ(inode(), written);
    Request("ADDPAIEMENT", "FA10001;01/06/2021;30;acompte");
    EXPECT_NE(Request("GRILLEPAIEMENTS", "FA10001"), payments);
    EXPECT_NE(ReadWholeFile("Data/Paiements.xml"), saved);
    EXPECT_EQ(Journal().size(), 1u);
}

// Acknowledged means in the file and in the journal: a change whose line cannot be written whole (the
// journal, larger than the ledger, reaches a size limit first) is withdrawn, the file and the journal
// left as they were, and refused with one error naming both. Once the limit is lifted, the same change
// is kept.
TEST_F(JournalRequestsTest, AChangeWhoseLineCannotBeWrittenIsWithdrawn) {
    // Each note adds a journal line but replaces the note before it in the ledger, so the journal
    // outgrows the ledger. The assertion on the sizes below makes sure that the limit can stop the
    // journal and not the ledger.
    for (int i = 0; i < 12; ++i) {
        Request("SETNOTECLIENT", "0123;note " + std::to_string(i) + " <b>X</b> =1+1");
    }
    const std::string ledger = ReadWholeFile("Data/Paiements.xml");
    const std::string journal = ReadWholeFile(TJournalFile::FileName);
    ASSERT_LT(ledger.size() + 100, journal.size());
    fMessages.Clear();
    {
        // Twenty bytes cannot hold even the 23 characters of a stamp, so the line may be cut
        // short, and whatever part was written must be gone afterwards.
        TScopedFileSizeLimit limit(journal.size() + 20);
        EXPECT_EQ(Request("SETNOTECLIENT", "0123;<b>X</b>\n=1+1 derniere"), "");
    }
    EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), ledger);
    EXPECT_EQ(ReadWholeFile(TJournalFile::FileName), journal);
    EXPECT_EQ(Request("GETNOTECLIENT", "0123"), "0123;note 11 <b>X</b> =1+1");
    const std::vector<std::string> shown = fMessages.Shown();
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_NE(shown[0].find("ligne du journal non ecrite : ./Data/journal.txt : File too large ; "
                            "modification annulee : SETNOTECLIENT 0123;<b>X</b>"),
              std::string::npos)
        << shown[0];

    EXPECT_EQ(Request("SETNOTECLIENT", "0123;<b>X</b>\n=1+1 derniere"), "ok");
    const std::vector<TJournalEntry> lines = Journal();
    // Twelve notes and the repeated change make 13 lines, the last numbered 13: the withdrawn
    // change used up no number.
    ASSERT_EQ(lines.size(), 13U);
    EXPECT_EQ(lines.back().Numero, 13U);
    EXPECT_EQ(lines.back().Somme, FileChecksumOf("Data/Paiements.xml"));
}

TEST_F(JournalRequestsTest, LongMessageIsQuotedByItsFirstBytes) {
    // The message is 5 + 3000 = 3005 bytes long; the quote gives that full length after the bytes
    // it keeps.
    const std::string msg = "0123;" + std::string(3000, 'n');
    Request("SETNOTECLIENT", msg);
    const std::vector<TJournalEntry> journal = Journal();
    ASSERT_EQ(journal.size(), 1U);
    EXPECT_EQ(journal[0].Message, msg.substr(0, MaxQuotedBytes) + "... (3005 octets)");
}

// A seeded run of random changes, valid or not: a line is written exactly when the saved ledger
// changed, each line starts from the state the previous line on its subject left, and the last
// lines give the ledger's final state.
TEST_F(JournalRequestsTest, LedgerAndJournalAgreeAfterRandomChanges) {
    // The fixed seed gives the same run each time with a given standard library, so the step named
    // in a failure can be found again. Another library may draw different values, as the standard
    // does not fix the distribution's algorithm.
    std::mt19937 random(20210601);
    const auto pick = [&random](const std::vector<std::string>& Values) {
        return Values[std::uniform_int_distribution<size_t>(0, Values.size() - 1)(random)];
    };
    const std::vector<std::string> factures = {"FA10001", "FA10002", "FA20001", "FA30001", "FA30002"};
    const std::vector<std::string> clients = {"0123", "0789", "0456"};
    const auto state = [this](TChangeSubject Subject, const std::string& Key) {
        return fParts->Journal.Observe(Subject, Key).State;
    };
    // The last known state of each subject, invoices and clients in one map, since their codes
    // cannot be equal. It is read from the ledger once here, then moved on by the journal lines
    // alone.
    std::map<std::string, std::string> expected;
    for (const std::string& facture : factures) {
        expected[facture] = state(TChangeSubject::Facture, facture);
    }
    for (const std::string& client : clients) {
        expected[client] = state(TChangeSubject::ClientNote, client);
    }
    fStore->Save();
    std::string ledger = ReadWholeFile("Data/Paiements.xml");
    size_t lines = 0;
    for (int i = 0; i < 200; ++i) {
        const std::string facture = pick(factures);
        // FA30001, FA30002 and client 0456 are not in the starting ledger, and many payment
        // numbers will not exist, so a good part of the requests is refused.
        const std::vector<std::pair<std::string, std::string>> requests = {
            {"ADDFACTURE", facture + ";01/06/2021;" + pick(clients) + ";SOCIETE;" + pick({"100", "250"})},
            {"SUPPRFACTURE", facture},
            {"ADDPAIEMENT", facture + ";01/06/2021;" + pick({"10", "50", "100", "-20"}) + ";note"},
            {"SUPPRPAIEMENT", facture + ";" + pick({"1", "2", "3"})},
            {"SETNOTECLIENT", pick(clients) + ";" + pick({"", "a", "b"})},
        };
        const auto& [id, msg] =
            requests[std::uniform_int_distribution<size_t>(0, requests.size() - 1)(random)];
        SCOPED_TRACE(std::to_string(i) + " " + id + " " + msg);
        Request(id, msg);
        const std::string saved = ReadWholeFile("Data/Paiements.xml");
        const std::vector<std::string> journal = TJournalFile().ReadAll();
        // One line more exactly when the file's bytes changed: this catches a change without its
        // line as well as a line without a change.
        ASSERT_EQ(journal.size(), lines + (saved != ledger ? 1 : 0));
        ledger = saved;
        if (journal.size() == lines) {
            continue;
        }
        lines = journal.size();
        const std::optional<TJournalEntry> parsed = ParseJournalLine(journal.back());
        ASSERT_TRUE(parsed);
        const TJournalEntry& entry = *parsed;
        // A line is about its invoice if it names one, otherwise about its client's note.
        std::string& subject = expected[entry.Facture.empty() ? entry.Client : entry.Facture];
        EXPECT_EQ(entry.Avant, subject);
        subject = entry.Apres;
        // One line ends two subjects here: the invoice, whose next line must start from plain
        // "absente", and the client, whose note went with it. Without this the next note set for
        // that client would seem to start from the wrong state.
        if (entry.Apres.ends_with(", client supprime")) {
            subject = "absente";
            expected[entry.Client] = "sans note";
        }
    }
    // Guards against a run in which nearly everything was refused and the checks above proved
    // little.
    EXPECT_GT(lines, 50U);
    for (const std::string& facture : factures) {
        EXPECT_EQ(expected[facture], state(TChangeSubject::Facture, facture)) << facture;
    }
    for (const std::string& client : clients) {
        EXPECT_EQ(expected[client], state(TChangeSubject::ClientNote, client)) << client;
    }
}
