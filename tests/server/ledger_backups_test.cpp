#include "backups/ledger_backups.h"

#include <filesystem>

#include "backups/backup_names.h"
#include "journal/journal_file.h"
#include "lfile_checksum.h"
#include "lini_manager_unit.h"
#include "server/server_fixture.h"
#include "support/file_faults.h"
#include "support/qt_application.h"

namespace fs = std::filesystem;

namespace {

class LedgerBackupsTest : public TServerFixture {
protected:
    void SetUp() override {
        TServerFixture::SetUp();
        LoadLedger({{"0123", {{"FA10001", "due", "01/03/2021", "100", {}, "<b>X</b>"}}}});
    }
    // The backups of the folder, oldest first.
    static std::vector<std::string> Backups() {
        std::vector<std::string> names;
        for (const TBackupName& backup : ListBackups(TLedgerBackups::FolderName)) {
            names.push_back(backup.FileName);
        }
        return names;
    }
    static std::string Backup(const std::string& Name) {
        return ReadWholeFile(std::string(TLedgerBackups::FolderName) + "/" + Name);
    }

    TQtApplicationForTests fApplication;
};

} // namespace

// A backup is the ledger's file as it stood when it was asked for, in a file of its own that the
// saves after it never reach. Its line, written once its file is whole, is stamped when it was asked
// for, names the last line whose ledger it holds and carries its checksum.
TEST_F(LedgerBackupsTest, ABackupIsTheFileAsItStoodAndItsLineSaysWhatItHolds) {
    const std::string before = ReadWholeFile("Data/Paiements.xml");
    EXPECT_EQ(fParts->Backups.Take(), "Paiements-20210601-120000.xml");
    SetNow(EncodeDateTime(2021, 6, 1, 12, 0, 1));
    Request("ADDPAIEMENT", "FA10001;01/06/2021;30;ligne\n=1+1");
    EXPECT_TRUE(fParts->Backups.Wait());
    EXPECT_EQ(Backups(), std::vector<std::string>{"Paiements-20210601-120000.xml"});
    EXPECT_EQ(Backup("Paiements-20210601-120000.xml"), before);
    const std::vector<std::string> journal = TJournalFile().ReadAll();
    ASSERT_EQ(journal.size(), 2U);
    EXPECT_TRUE(journal[0].find(" ADDPAIEMENT ") != std::string::npos);
    EXPECT_EQ(journal[1],
              "01/06/2021 12:00:00.000 serveur sauvegarde facture=\"\" client=\"\" "
              "message=\"Paiements-20210601-120000.xml\" avant=\"apres la ligne 0\" apres=\"\" numero=2 "
              "somme=" +
                  ChecksumText(*FileChecksumOf("Data/Sauvegardes/Paiements-20210601-120000.xml")));

    // Within the same second a second backup gets a name of its own, after the first.
    SetNow(EncodeDateTime(2021, 6, 1, 12, 0, 0));
    EXPECT_EQ(fParts->Backups.Take(), "Paiements-20210601-120000-2.xml");
    EXPECT_TRUE(fParts->Backups.Wait());
    EXPECT_EQ(Backups(),
              (std::vector<std::string>{"Paiements-20210601-120000.xml", "Paiements-20210601-120000-2.xml"}));
    EXPECT_EQ(Backup("Paiements-20210601-120000-2.xml"), ReadWholeFile("Data/Paiements.xml"));
    EXPECT_TRUE(fMessages.Errors().empty());
}

// Once a day at most: the first save of a new day takes one, the others none. A ledger changed from
// outside is not the server's: the day's backup waits for the save that writes the server's back. A
// backup that fails has no line, and the next save tries again.
TEST_F(LedgerBackupsTest, OncePerDayOfTheServersLedgerTriedAgainAfterAFailure) {
    fParts->PaiementsXMLDBMgr.SetBeforeWrite([this] { fParts->Backups.TakeOncePerDay(*fStore); });
    fParts->Backups.Take();
    Request("ADDPAIEMENT", "FA10001;01/06/2021;10;");
    SetNow(EncodeDateTime(2021, 6, 2, 0, 0, 5));
    const std::string lastOfTheDay = ReadWholeFile("Data/Paiements.xml");
    Request("ADDPAIEMENT", "FA10001;02/06/2021;20;");
    Request("ADDPAIEMENT", "FA10001;02/06/2021;30;");
    EXPECT_TRUE(fParts->Backups.Wait());
    EXPECT_EQ(Backups(),
              (std::vector<std::string>{"Paiements-20210601-120000.xml", "Paiements-20210602-000005.xml"}));
    EXPECT_EQ(Backup("Paiements-20210602-000005.xml"), lastOfTheDay);

    SetNow(EncodeDateTime(2021, 6, 3, 8, 0, 0));
    RewriteInPlaceKeepingTime("Data/Paiements.xml", "<montant>30</montant>", "<montant>99</montant>");
    Request("ADDPAIEMENT", "FA10001;03/06/2021;1;");
    EXPECT_TRUE(fParts->Backups.Wait());
    EXPECT_EQ(Backups().size(), 2U);
    EXPECT_EQ(ReadWholeFile("Data/Paiements.xml").find("<montant>99</montant>"), std::string::npos);
    // The backups' folder unusable for one save.
    fs::rename(TLedgerBackups::FolderName, "Data/ailleurs");
    WriteWholeFile(TLedgerBackups::FolderName, "pas un dossier");
    SetNow(EncodeDateTime(2021, 6, 3, 8, 0, 1));
    Request("SETNOTECLIENT", "0123;a");
    EXPECT_EQ(fMessages.Errors().size(), 1U);
    fs::remove(TLedgerBackups::FolderName);
    fs::rename("Data/ailleurs", TLedgerBackups::FolderName);
    SetNow(EncodeDateTime(2021, 6, 3, 8, 0, 2));
    const std::string theServers = ReadWholeFile("Data/Paiements.xml");
    Request("SETNOTECLIENT", "0123;b");
    EXPECT_TRUE(fParts->Backups.Wait());
    ASSERT_EQ(Backups().size(), 3U);
    EXPECT_EQ(Backup(Backups()[2]), theServers);
    size_t backupLines = 0;
    for (const std::string& line : TJournalFile().ReadAll()) {
        backupLines += line.find(" sauvegarde ") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(backupLines, 3U);
}

// The backups of the last days kept, and the newest whatever its age; the other files of the
// folder are not backups and stay.
TEST_F(LedgerBackupsTest, KeepsTheDaysTheSettingsSayAndTheNewest) {
    struct TCase {
        std::string Jours;
        std::vector<std::string> Kept;
    };
    const std::vector<std::string> old = {"Paiements-20210501-090000.xml", "Paiements-20210529-090000.xml",
                                          "Paiements-20210531-090000.xml"};
    for (const TCase& test : {TCase{"2", {"Paiements-20210531-090000.xml", "Paiements-20210601-120000.xml"}},
                              TCase{"0", {old[0], old[1], old[2], "Paiements-20210601-120000.xml"}},
                              TCase{"", {old[0], old[1], old[2], "Paiements-20210601-120000.xml"}},
                              TCase{"-3", {old[0], old[1], old[2], "Paiements-20210601-120000.xml"}}}) {
        SCOPED_TRACE(test.Jours);
        fs::remove_all(TLedgerBackups::FolderName);
        fs::create_directories(TLedgerBackups::FolderName);
        for (const std::string& name : old) {
            WriteWholeFile(std::string(TLedgerBackups::FolderName) + "/" + name, "<ledger/>");
        }
        WriteWholeFile(std::string(TLedgerBackups::FolderName) + "/notes.txt", "a garder");
        WriteWholeFile("Data/Parametres.ini", "[sauvegarde]\nJours=" + test.Jours + "\n");
        fParts->Backups.SetKeptDays(KeptBackupDays(TIniManager("Data/Parametres.ini")));
        fParts->Backups.Take();
        EXPECT_TRUE(fParts->Backups.Wait());
        EXPECT_EQ(Backups(), test.Kept);
        EXPECT_TRUE(fs::exists(std::string(TLedgerBackups::FolderName) + "/notes.txt"));
    }
    // An absent key is noted, as any setting's; a value that is not a number of days is a warning.
    EXPECT_EQ(fMessages.Warnings(),
              (std::vector<std::string>{"TListOfPairOfStrings.getValue: parametre n'existe pas : Jours",
                                        "Parametres.ini : [sauvegarde] Jours=-3 n'est pas un nombre de "
                                        "jours : toutes les sauvegardes sont gardees"}));
}

// A backup that cannot be written is an error in the trace; the caller goes on, and a change saved
// afterwards is saved as ever.
TEST_F(LedgerBackupsTest, ABackupThatCannotBeWrittenIsAnErrorNeverAStop) {
    {
        TScopedFileSizeLimit fullDisk(200);
        fParts->Backups.Take();
        EXPECT_FALSE(fParts->Backups.Wait());
    }
    EXPECT_EQ(Backups(), std::vector<std::string>{});
    EXPECT_TRUE(TJournalFile().ReadAll().empty());
    ASSERT_EQ(fMessages.Errors().size(), 1U);
    EXPECT_EQ(fMessages.Errors()[0], "TLedgerBackups: sauvegarde du registre non ecrite : ecriture de "
                                     "./Data/Sauvegardes/Paiements-20210601-120000.xml.tmp : File too large");

    fs::remove_all(TLedgerBackups::FolderName);
    WriteWholeFile(TLedgerBackups::FolderName, "pas un dossier");
    EXPECT_EQ(fParts->Backups.Take(), "");
    ASSERT_EQ(fMessages.Errors().size(), 2U);
    EXPECT_TRUE(
        fMessages.Errors()[1].starts_with("TLedgerBackups.Take: dossier ./Data/Sauvegardes impossible"))
        << fMessages.Errors()[1];

    EXPECT_EQ(Request("ADDPAIEMENT", "FA10001;01/06/2021;30;"), "");
    EXPECT_NE(ReadWholeFile("Data/Paiements.xml").find("<montant>30</montant>"), std::string::npos);
}
