#include "backups/ledger_backups.h"

#include <filesystem>

#include "backups/backup_names.h"
#include "journal/journal_file.h"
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
// saves after it never reach; its line in the journal comes before the lines of those saves.
TEST_F(LedgerBackupsTest, ABackupIsTheFileAsItStoodAndItsLineComesBeforeTheChangesAfterIt) {
    const std::string before = ReadWholeFile("Data/Paiements.xml");
    EXPECT_EQ(fParts->Backups.Take(), "Paiements-20210601-120000.xml");
    Request("ADDPAIEMENT", "FA10001;01/06/2021;30;ligne\n=1+1");
    EXPECT_TRUE(fParts->Backups.Wait());
    EXPECT_EQ(Backups(), std::vector<std::string>{"Paiements-20210601-120000.xml"});
    EXPECT_EQ(Backup("Paiements-20210601-120000.xml"), before);
    const std::vector<std::string> journal = TJournalFile().ReadAll();
    ASSERT_EQ(journal.size(), 2U);
    EXPECT_EQ(journal[0], "01/06/2021 12:00:00 serveur sauvegarde facture=\"\" client=\"\" "
                          "message=\"Paiements-20210601-120000.xml\" avant=\"\" apres=\"\"");
    EXPECT_TRUE(journal[1].find(" ADDPAIEMENT ") != std::string::npos);

    // Within the same second a second backup gets a name of its own, after the first.
    EXPECT_EQ(fParts->Backups.Take(), "Paiements-20210601-120000-2.xml");
    EXPECT_TRUE(fParts->Backups.Wait());
    EXPECT_EQ(Backups(),
              (std::vector<std::string>{"Paiements-20210601-120000.xml", "Paiements-20210601-120000-2.xml"}));
    EXPECT_EQ(Backup("Paiements-20210601-120000-2.xml"), ReadWholeFile("Data/Paiements.xml"));
    EXPECT_TRUE(fMessages.Errors().empty());
}

// Once a day at most: the first save of a new day takes one, the others none.
TEST_F(LedgerBackupsTest, OncePerDay) {
    fParts->PaiementsXMLDBMgr.SetBeforeWrite([this] { fParts->Backups.TakeOncePerDay(); });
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
