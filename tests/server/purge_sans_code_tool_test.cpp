/*
 * Runs the purge of records without a code against a ledger file and compares three results: the
 * file saved, the journal and the console output. The ledger is built with codes, then some are
 * cut out before loading, so each case knows which records lack theirs. The purge works on the
 * fixture's store and asks for a backup through the same parts, so the backup must be waited for
 * before its copy or its journal line is read. The other cases cover a disk that refuses the write
 * and a ledger with nothing to delete.
 */
#include "lfile_checksum.h"
#include "tools/purge_sans_code.h"

#include "journal/journal_file.h"
#include "journal/journal_line.h"
#include "server/tool_fixture.h"
#include "support/file_faults.h"

namespace {

class PurgeSansCodeTest : public TToolFixture {
protected:
    // The sender given here is the one RemovalLine expects in the journal.
    bool Purge() {
        return TPurgeSansCode(*fStore, fParts->Journal, fParts->Backups, "operateur", Output()).Run();
    }
};

// The line of a record deleted: the last of the purge's lines carries the checksum of the ledger saved.
std::string RemovalLine(const std::string& Facture, const std::string& Client, unsigned long long Numero,
                        bool Last = false) {
    // The checksum is computed when this is called, from the ledger on disk, so a line with Last
    // set can only be built after the purge has saved.
    return FormatJournalLine({.Stamp = "01/06/2021 12:00:00.000",
                              .Sender = "operateur",
                              .Command = "purge-sans-code",
                              .Facture = Facture,
                              .Client = Client,
                              .Message = "",
                              .Avant = "sans code",
                              .Apres = "supprime",
                              .Numero = Numero,
                              .Somme = Last ? FileChecksumOf("Data/Paiements.xml") : std::nullopt});
}

// Invoices are purged before clients. The output is compared with these six lines alone, so a
// record deleted is told in the journal and not here.
const std::vector<std::string> Headings = {
    "-----------------------", "Suppression des factures sans code", "-----------------------",
    "-----------------------", "Suppression des clients sans code",  "-----------------------"};

// The backup every purge takes first, and its line, written once its copy is done.
const std::string Backup = "Data/Sauvegardes/Paiements-20210601-120000.xml";
// Dereferences the checksum of the copy, so the backup must be finished before the call. The
// "ligne 0" stays the same whatever Numero is: the journal was empty when the backup was asked
// for, even if removal lines were written before its own.
std::string BackupLine(unsigned long long Numero) {
    return "01/06/2021 12:00:00.000 serveur sauvegarde facture=\"\" client=\"\" "
           "message=\"Paiements-20210601-120000.xml\" avant=\"apres la ligne 0\" apres=\"\" numero=" +
           std::to_string(Numero) + " somme=" + ChecksumText(*FileChecksumOf(Backup));
}

} // namespace

TEST_F(PurgeSansCodeTest, DeletesWhatLacksItsCodeWithinTheRangesAndSaves) {
    std::string xml = LedgerXml({{"0042", {{"FA30000", "due", "01/03/2021", "100"}}},
                                 {"0123",
                                  {{"FA24000", "due", "01/03/2021", "100"},
                                   {"FA24001", "partiel", "01/03/2021", "100", {{"1", "02/03/2021", "50"}}},
                                   {"FA40000", "due", "01/03/2021", "100"}}},
                                 {"1234", {{"FA12340", "due", "01/03/2021", "100"}}}});
    // The blanks belong to the text cut out: six before a client's code, ten before an invoice's.
    // The records can still be addressed by client-code and facture-code, as the last two reads of
    // this test do.
    for (const char* code : {"      <code>0042</code>", "          <code>FA24001</code>",
                             "          <code>FA40000</code>", "      <code>1234</code>"}) {
        xml = Without(xml, code);
    }
    LoadLedger(xml);
    EXPECT_TRUE(Purge());
    EXPECT_EQ(fLines, Headings);
    // The ledger as it was kept first; then one line per record deleted, the invoice's naming the
    // client that held it, and one per invoice deleted with its client.
    EXPECT_TRUE(fParts->Backups.Wait());
    EXPECT_EQ(ReadWholeFile(Backup), xml);
    // FA24001 comes before FA30000 though its client is second in the ledger. FA30000 has its code
    // and goes only because client 0042 has none. The backup's line is number 4, after the three
    // removals.
    EXPECT_EQ(TJournalFile().ReadAll(),
              (std::vector<std::string>{RemovalLine("FA24001", "0123", 1), RemovalLine("FA30000", "0042", 2),
                                        RemovalLine("", "0042", 3, true), BackupLine(4)}));
    EXPECT_EQ(fYields, 13001 + 1000);
    EXPECT_EQ(fConsole.ProgressBar3.Max, 1000);
    EXPECT_EQ(fConsole.ProgressBar3.Position, 999);

    // Saved: read back from the file.
    TXMLDBManager saved("./Data/Paiements.xml", TOpenMode::ReadOnly);
    EXPECT_EQ(saved.Get("clients.client.code"), "0123");
    EXPECT_EQ(saved.Get("clients.client.factures.facture.code"), "FA24000;FA12340");
    // Outside the ranges: never examined, though without code.
    EXPECT_EQ(saved.Get("clients.client-code=0123.factures.facture-code=FA40000.date"), "01/03/2021");
    EXPECT_EQ(saved.Get("clients.client-code=1234.factures.facture-code=FA12340.date"), "01/03/2021");
}

TEST_F(PurgeSansCodeTest, APurgeTheDiskRefusesIsUndoneAndJournaledNowhere) {
    const std::string xml =
        Without(LedgerXml({{"0042", {{"FA30000", "due", "01/03/2021", "100"}}}}), "      <code>0042</code>");
    LoadLedger(xml);
    {
        // No file can grow past 64 bytes, less than the ledger needs. The wait for the backup
        // stays inside the block so that the copy too meets the limit.
        TScopedFileSizeLimit fullDisk(64);
        EXPECT_FALSE(Purge());
        EXPECT_FALSE(fParts->Backups.Wait());
    }
    EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), xml);
    // The store in memory is back to its state before the purge, as well as the file.
    EXPECT_EQ(fStore->Get("clients.client.factures.facture.code"), "FA30000");
    EXPECT_EQ(ReadWholeFile(TJournalFile::FileName).find("purge-sans-code"), std::string::npos);
}

TEST_F(PurgeSansCodeTest, AConsistentLedgerIsRewrittenUnchanged) {
    const std::string xml =
        LedgerXml({{"0123", {{"FA24000", "partiel", "01/03/2021", "100", {{"1", "02/03/2021", "50"}}}}}});
    LoadLedger(xml);
    // With no record to delete, only a save from memory can replace this text, so the next
    // comparison proves that the purge writes the ledger even when it changes nothing.
    WriteWholeFile("Data/Paiements.xml", "changed behind its back");
    EXPECT_TRUE(Purge());
    EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), xml);
    EXPECT_TRUE(fParts->Backups.Wait());
    EXPECT_EQ(TJournalFile().ReadAll(), std::vector<std::string>{BackupLine(1)});
}
