// What the store does when its file is changed, removed or linked from outside, and when the disk
// refuses a save: the file it leaves always reads back as exactly its tree, and a change the disk did
// not take is undone.
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/file_faults.h"
#include "support/ledger_fixture.h"

namespace fs = std::filesystem;

namespace {

using LedgerIntegrity = TLedgerTest;

// A save puts a new file in place by renaming, which changes the inode number; an equal number
// before and after means the file was not replaced.
ino_t InodeOf(const std::string& Path) {
    struct stat status {};
    stat(Path.c_str(), &status);
    return status.st_ino;
}

// What a fresh store reads from the file, asked the questions whose answers go through every index.
std::vector<std::string> Answers(const TXMLDBManager& Store) {
    // The paths are asked in a fixed order, so two results can be compared element by element.
    // They mix attribute filters, a text filter and climbs back to a parent, which a tree that
    // merely prints correctly could still answer wrongly if its indexes were stale.
    std::vector<std::string> answers;
    for (const char* path : {"clients.client.code", "clients.client-code=0123.factures.facture.code",
                             "clients.client.factures.facture-code=FA12345.paiements.paiement.index",
                             "clients.client.factures.facture.status_comptable=due..code",
                             "clients.client.factures.facture-code=FA20001...notes_publiques",
                             "clients.client-code=0123.notes_publiques"}) {
        answers.push_back(Store.Get(path));
    }
    return answers;
}

} // namespace

TEST_F(LedgerIntegrity, BytesRewrittenInPlaceWithTheTimePutBackAreNeverCopiedIntoTheNextSave) {
    const struct {
        const char* Name;
        // From and To have the same length in each case. With the time put back as well, neither
        // the size nor the date of the file betrays the rewrite, so the store has to notice it
        // from something else.
        const char* From;
        const char* To;
    } rewrites[] = {
        // Still well-formed: an older payment brought back over the saved one.
        {"valid text", "<montant>500</montant>", "<montant>900</montant>"},
        // Shifted by a few bytes, as a copy of an older file of the same size would be.
        {"shifted text", "    <client code=\"0123\">", "<    <client code=\"0123\""},
    };
    for (const auto& rewrite : rewrites) {
        SCOPED_TRACE(rewrite.Name);
        TXMLDBManager& db = Open();
        // The first save finds the file as it would write it; the next copies the unchanged clients.
        ASSERT_TRUE(db.Save());
        // Only client 0456 changes, which leaves the other client's bytes in the file as
        // candidates for copying into the next save.
        db.Put("clients.client-code=0456.notes_publiques=a");
        ASSERT_TRUE(db.Save());
        RewriteInPlaceKeepingTime(LedgerFile, rewrite.From, rewrite.To);
        fMessages.Clear();

        // A second change to 0456 makes the next save write, now that the file no longer holds
        // what the store left there.
        db.Put("clients.client-code=0456.notes_publiques=b");
        ASSERT_TRUE(db.Save());
        // The tree wins over the outside edit: the amounts read back start with 500, not the 900
        // slipped into the file.
        EXPECT_EQ(ReadWholeFile(LedgerFile), TreeText());
        EXPECT_EQ(TXMLDBManager(LedgerFile).Get("clients.client.factures.facture.paiements.paiement.montant"),
                  "500;100;50");
        // Asserted, not just expected, because the next check reads the first warning and needs it
        // to exist.
        ASSERT_EQ(fMessages.Warnings().size(), 1u);
        EXPECT_TRUE(fMessages.Warnings()[0].starts_with("TXMLDBManager.Save: " + LedgerFile +
                                                        " modifie hors du serveur"))
            << fMessages.Warnings()[0];
    }
}

TEST_F(LedgerIntegrity, AChangeTheDiskRefusesIsUndoneSoThatTheTreeAgreesWithTheFile) {
    const struct {
        const char* Name;
        // Each change is a function of the store because it runs twice: once while the disk
        // refuses it, once after.
        std::function<void(TXMLDBManager&)> Change;
    } changes[] = {
        {"a client and an invoice created",
         [](TXMLDBManager& Db) {
             // Three separate puts, the later ones building on the first. One failed SaveChange
             // has to undo them all.
             Db.Put("clients.client-code=0789.code=0789");
             Db.Put("clients.client-code=0789.factures.facture-code=FA30000.code=FA30000");
             Db.Put("clients.client-code=0789.factures.facture-code=FA30000.status_comptable=due");
         }},
        {"texts changed and emptied",
         [](TXMLDBManager& Db) {
             Db.Put("clients.client-code=0123.factures.facture-code=FA12346.status_comptable=paye");
             Db.Put("clients.client-code=0123.notes_publiques=");
             Db.Put(
                 "clients.client-code=0123.factures.facture-code=FA12345.paiements.paiement-index=2.note=x");
         }},
        {"an invoice with its payments and a client removed",
         [](TXMLDBManager& Db) {
             // Undoing a removal must also restore the position: the tree is compared with the
             // fixture as text, so an invoice or a client put back in another place would show.
             Db.Delete("clients.client-code=0123.factures.facture-code=FA12345");
             Db.Delete("clients.client-code=0456");
         }},
        {"a removal that climbs, then a creation where it removed",
         [](TXMLDBManager& Db) {
             Db.Delete("clients.client.factures.facture.status_comptable=due...notes_publiques");
             Db.Put("clients.client-code=0456.notes_publiques=nouvelle");
         }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.Name);
        TXMLDBManager& db = Open();
        ASSERT_TRUE(db.Save());
        // Taken before the change, so that the lookups after the undo can be held against it.
        const std::vector<std::string> before = Answers(db);
        fMessages.Clear();
        {
            // Files are capped at 100 bytes, less than the ledger needs, so writing the temporary
            // file fails with "File too large". The cap is lifted at the end of the scope, before
            // the files are compared and the change is tried again.
            TScopedFileSizeLimit fullDisk(100);
            change.Change(db);
            // The change is already in the tree at this point; the string is the label that the
            // error message repeats after "modification annulee".
            EXPECT_FALSE(db.SaveChange("ADDPAIEMENT FA12345;01/06/2021;30;acompte"));
        }
        EXPECT_EQ(ReadWholeFile(LedgerFile), FixtureLedger);
        EXPECT_EQ(TreeText(), FixtureLedger);
        // The text of the tree can be right while the lookups still reflect the undone change, so
        // both are checked.
        EXPECT_EQ(Answers(db), before);
        EXPECT_EQ(fMessages.Shown(),
                  std::vector<std::string>{"Error:TXMLDBManager.Save: " + LedgerFile +
                                           " non enregistre : ecriture de " +
                                           fs::canonical(LedgerFile).string() +
                                           ".tmp : File too large ; modification annulee : ADDPAIEMENT "
                                           "FA12345;01/06/2021;30;acompte"});
        // Once the disk takes it again, the same change is kept, and the tree reads as the file.
        change.Change(db);
        EXPECT_TRUE(db.SaveChange("again"));
        EXPECT_EQ(ReadWholeFile(LedgerFile), TreeText());
        // The second store is opened read-only, so closing it cannot touch the file it is
        // checking.
        EXPECT_EQ(Answers(db), Answers(TXMLDBManager(LedgerFile, TOpenMode::ReadOnly)));
    }
}

TEST_F(LedgerIntegrity, TheFileIsWrittenBackWhenItWasRemovedReplacedOrRewrittenFromOutside) {
    const struct {
        const char* Name;
        std::function<void()> Outside;
    } cases[] = {
        {"removed", [] { fs::remove(LedgerFile); }},
        {"replaced by an empty ledger",
         [] {
             // The empty ledger is prepared under another name and renamed over the ledger, so the
             // path leads to a different file and not to the same one with new contents.
             WriteWholeFile("empty.xml", EmptyLedger);
             fs::rename("empty.xml", LedgerFile);
         }},
        {"rewritten in place, its time put back",
         [] { RewriteInPlaceKeepingTime(LedgerFile, "relancer en mai", "relancer en aou"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TXMLDBManager& db = Open();
        // Brings the file and the store into agreement first, so that whatever happens later in
        // the case comes from the outside action.
        ASSERT_TRUE(db.EnsureSaved());
        // Untouched, the file is left as it is.
        const ino_t untouched = InodeOf(LedgerFile);
        ASSERT_TRUE(db.EnsureSaved());
        EXPECT_EQ(InodeOf(LedgerFile), untouched);
        fMessages.Clear();

        c.Outside();
        // The tree has no pending change, so the write has to come from finding that the file is
        // not the one the store left.
        EXPECT_TRUE(db.EnsureSaved());
        EXPECT_EQ(ReadWholeFile(LedgerFile), FixtureLedger);
        ASSERT_EQ(fMessages.Warnings().size(), 1u);
        EXPECT_TRUE(fMessages.Warnings()[0].starts_with("TXMLDBManager.Save: " + LedgerFile +
                                                        " supprime ou modifie hors du serveur"))
            << fMessages.Warnings()[0];
    }
}

TEST_F(LedgerIntegrity, ALedgerReachedThroughALinkIsWrittenWhereTheLinkLeads) {
    fs::create_directory("shared");
    WriteWholeFile("shared/ledger.xml", FixtureLedger);
    // A relative target is resolved from the folder holding the link, here Data, hence the leading
    // "..".
    fs::create_symlink("../shared/ledger.xml", LedgerFile);
    // The store is built directly on the link, without Open, so the link made above is what it
    // finds at the ledger's path.
    fDB.emplace(LedgerFile);
    fDB->Put("clients.client-code=0123.notes_publiques=par le lien");
    ASSERT_TRUE(fDB->Save());

    // Renaming a new file onto the link's own name would have replaced the link with a regular
    // file and left the shared ledger out of date.
    EXPECT_TRUE(fs::is_symlink(LedgerFile));
    EXPECT_EQ(TXMLDBManager("shared/ledger.xml").Get("clients.client-code=0123.notes_publiques"),
              "par le lien");
    EXPECT_FALSE(fs::exists("Data/Paiements.xml.tmp"));
    EXPECT_FALSE(fs::exists("shared/ledger.xml.tmp"));
}
