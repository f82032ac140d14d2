/*
 * Runs the journal listing tool on a small journal and checks which lines it prints, and in what
 * order, for each pair of invoice and client filters. The fixture splits its lines between the
 * previous and the current journal file, so a listing is right only if it reads both, the previous
 * one first. Listed runs the tool once and shortens what it printed to times of day, which the
 * table of cases then compares.
 */
#include "tools/journal_listing.h"

#include "journal/journal_file.h"
#include "journal/journal_line.h"
#include "server/tool_fixture.h"

namespace {

TJournalEntry Entry(const std::string& Stamp, const std::string& Command, const std::string& Facture,
                    const std::string& Client) {
    return {.Stamp = Stamp,
            .Sender = "192.168.1.20:4321",
            .Command = Command,
            .Facture = Facture,
            .Client = Client,
            .Message = Facture,
            .Avant = "a",
            .Apres = "b"};
}

class JournalListingTest : public TToolFixture {
protected:
    void SetUp() override {
        TToolFixture::SetUp();
        std::filesystem::create_directories("Data");
        // The older lines went to the previous file when the journal was last rotated.
        WriteWholeFile(TJournalFile::PreviousFileName,
                       Line(Entry("01/05/2021 09:00:00", "ADDFACTURE", "FA10001", "0123")) + "\n" +
                           Line(Entry("01/05/2021 09:10:00", "SETNOTECLIENT", "", "0123")) + "\n");
        // The line with two clients joined by ";" must be found under either. The last line has
        // the earliest time of day but the latest date, so the expected lists follow the order of
        // the files, not that of the times shown.
        WriteWholeFile(TJournalFile::FileName,
                       Line(Entry("01/06/2021 10:00:00", "ADDPAIEMENT", "FA10001", "0123")) + "\n" +
                           "not a journal line\n" +
                           Line(Entry("01/06/2021 11:00:00", "SUPPRFACTURE", "FA20001", "0789")) + "\n" +
                           Line(Entry("01/06/2021 11:30:00", "purge-sans-code", "FA30001", "0123;0789")) +
                           "\n" + Line(Entry("01/06/2021 12:00:00.000", "restaurer", "", "")) + "\n" +
                           Line(Entry("02/06/2021 08:00:00.500", "registre-different", "", "")) + "\n");
    }

    static std::string Line(const TJournalEntry& Entry) { return FormatJournalLine(Entry); }

    // The stamps (or whole text, for a line the journal did not write) listed for the filter.
    std::vector<std::string> Listed(const std::string& Facture, const std::string& Client) {
        fLines.clear();
        TJournalListing(TJournalFile(), Facture, Client, Output()).Run();
        std::vector<std::string> stamps;
        for (const std::string& line : fLines) {
            const std::optional<TJournalEntry> entry = ParseJournalLine(line);
            // The date and its space take 11 characters: "01/05/2021 09:10:00" becomes "09:10:00".
            stamps.push_back(entry ? entry->Stamp.substr(11) : line);
        }
        return stamps;
    }
};

} // namespace

TEST_F(JournalListingTest, ListsTheLinesAboutAnInvoiceAClientOrBothOldestFirst) {
    const struct {
        const char* facture;
        const char* client;
        std::vector<std::string> stamps;
    } cases[] = {
        {"",
         "",
         {"09:00:00", "09:10:00", "10:00:00", "not a journal line", "11:00:00", "11:30:00", "12:00:00.000",
          "08:00:00.500"}},
        // A restore and a ledger found different change everything: every listing shows them.
        {"FA10001", "", {"09:00:00", "10:00:00", "12:00:00.000", "08:00:00.500"}},
        // The payment is found under the client its line recorded; an invoice held twice under both.
        {"", "0123", {"09:00:00", "09:10:00", "10:00:00", "11:30:00", "12:00:00.000", "08:00:00.500"}},
        {"", "0789", {"11:00:00", "11:30:00", "12:00:00.000", "08:00:00.500"}},
        {"FA10001", "0789", {"12:00:00.000", "08:00:00.500"}},
        {"FA30001", "0789", {"11:30:00", "12:00:00.000", "08:00:00.500"}},
        {"FA1000", "", {"12:00:00.000", "08:00:00.500"}},
        {"", "012", {"12:00:00.000", "08:00:00.500"}},
    };
    // With two filters a line must match both: FA10001 with 0789 leaves only the lines that name
    // no subject. FA1000 and 012 are mere beginnings of recorded values and match nothing of their
    // own. The line that is not a journal line appears only when no filter is given.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.facture) + "/" + c.client);
        EXPECT_EQ(Listed(c.facture, c.client), c.stamps);
    }
}

TEST_F(JournalListingTest, NoJournalYetListsNothing) {
    // SetUp wrote both files, and either one left behind would still be listed.
    std::filesystem::remove(TJournalFile::FileName);
    std::filesystem::remove(TJournalFile::PreviousFileName);
    EXPECT_EQ(Listed("", ""), std::vector<std::string>{});
}
