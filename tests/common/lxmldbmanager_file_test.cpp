/*
 * Checks how the ledger store reads and writes its file: the exact bytes of its layout, the files
 * it refuses to open, when a save really writes, and what is left on disk when a save fails. The
 * tests drive the store through the fixture, which holds it in fDB and gathers its messages in
 * fMessages. Writes are watched or cut through one shared hook that runs just before the rename.
 * Two scope guards install that hook and clear it again, so a second guard in the same scope would
 * replace the first. Several tests depend on a store being closed, because closing it saves what
 * is still pending.
 */
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

#include "latomic_file.h"
#include "lxml_text.h"
#include "support/ledger_fixture.h"

namespace fs = std::filesystem;

namespace {

using LedgerFormat = TLedgerTest;
using LedgerCreate = TLedgerTest;
using LedgerSave = TLedgerTest;

// Makes every atomic write stop just before the rename, as a crash there would, for one scope.
class TInterruptBeforeReplace {
public:
    // Returning false from the hook abandons the write once the temporary file is complete, so the
    // ledger keeps its old bytes and the temporary file stays beside it.
    TInterruptBeforeReplace() {
        SetBeforeReplaceHook([](const std::string&) { return false; });
    }
    // The hook outlives this object unless it is cleared, and would then stop the saves of later
    // tests too.
    ~TInterruptBeforeReplace() { SetBeforeReplaceHook(nullptr); }
};

// A ledger of Levels nested elements, the root included, in the store's layout.
std::string NestedLedger(int Levels) {
    // Levels must be at least 1. For 3 it gives an outer <a>, an <a> indented by 2, <b>x</b>
    // indented by 4, then the two closing tags in reverse order; for 1 it gives <b> alone as the
    // root.
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    for (int level = 0; level < Levels - 1; ++level) {
        text += std::string(static_cast<size_t>(level) * 2, ' ') + "<a>\n";
    }
    text += std::string(static_cast<size_t>(Levels - 1) * 2, ' ') + "<b>x</b>\n";
    for (int level = Levels - 2; level >= 0; --level) {
        text += std::string(static_cast<size_t>(level) * 2, ' ') + "</a>\n";
    }
    return text;
}

// Counts the writes of the ledger file for one scope; an interrupted one stops before the rename.
class TCountedWrites {
public:
    TCountedWrites() {
        // The hook keeps a pointer to this object, so the object must stay where it is until its
        // destructor clears the hook.
        SetBeforeReplaceHook([this](const std::string&) {
            ++fCount;
            // The exchange clears the flag as it reads it, so one request stops one write and the
            // next goes through. The count has already gone up by then: an interrupted write
            // followed by a good one makes 2.
            return !std::exchange(fInterruptNext, false);
        });
    }
    ~TCountedWrites() { SetBeforeReplaceHook(nullptr); }
    // Reading the count also resets it, so each check sees just the writes made since the previous
    // check.
    int Take() { return std::exchange(fCount, 0); }
    void InterruptNext() { fInterruptNext = true; }

private:
    int fCount = 0;
    bool fInterruptNext = false;
};

} // namespace

TEST_F(LedgerFormat, LoadingAndSavingGivesTheSameBytes) {
    // All three texts are already in the store's own layout, the last one at the greatest depth it
    // accepts, so any difference comes from the reader or the writer.
    for (const std::string& text : {FixtureLedger, EmptyLedger, NestedLedger(MaxXMLDepth)}) {
        Open(text);
        EXPECT_EQ(SavedText(), text);
    }
}

TEST_F(LedgerFormat, ValuesAreStoredPlainAndEscapedOnlyByTheWriter) {
    TXMLDBManager& db = Open(EmptyLedger);
    // In a path the dot separates steps, so the one inside the code is written with a backslash;
    // the stored code is A&"<>.b, without it.
    db.Put("clients.client-code=A&\"<>\\.b.code=x");
    db.Put("clients.client-code=A&\"<>\\.b.notes_publiques=1 < 2 & \"3\" > 0\\. fin\r\n\tsuite");
    db.Put("clients.client-code=A&\"<>\\.b.blanc= ");
    db.Put("clients.client-code=A&\"<>\\.b.marges=  x  ");
    // Quotes are escaped in the attribute but stay plain in text. The carriage return needs a
    // reference because an XML reader turns a bare CR LF into LF, while the line break and the tab
    // survive as they are. A text made of one blank is also written as a reference, which tells it
    // from indentation; the blanks around x need none.
    const std::string written = R"(<?xml version="1.0" encoding="utf-8"?>
<ledger>
  <clients>
    <client code="A&amp;&quot;&lt;&gt;.b">
      <code>x</code>
      <notes_publiques>1 &lt; 2 &amp; "3" &gt; 0. fin&#13;
	suite</notes_publiques>
      <blanc>&#32;</blanc>
      <marges>  x  </marges>
    </client>
  </clients>
</ledger>
)";
    EXPECT_EQ(SavedText(), written);

    // Read back, the tree is the same: the same values, and the same file once saved again.
    TXMLDBManager& reread = Open(written);
    EXPECT_EQ(reread.Get("clients.client-code=A&\"<>\\.b.notes_publiques"),
              "1 < 2 & \"3\" > 0. fin\r\n\tsuite");
    EXPECT_EQ(reread.Get("clients.client-code=A&\"<>\\.b.blanc"), " ");
    EXPECT_EQ(reread.Get("clients.client-code=A&\"<>\\.b.marges"), "  x  ");
    EXPECT_EQ(SavedText(), written);
}

TEST_F(LedgerFormat, AttributeValuesKeepTheirLineBreaksAndTabs) {
    TXMLDBManager& db = Open(EmptyLedger);
    db.Put("clients.client-code=a\r\nb\tc.code=1");
    const std::string written = SavedText();
    // An XML reader turns literal line breaks and tabs in an attribute into spaces, so all three
    // characters must be written as references here, unlike in element text.
    EXPECT_NE(written.find("<client code=\"a&#13;&#10;b&#9;c\">"), std::string::npos);
    EXPECT_EQ(Open(written).Get("clients.client-code=a\r\nb\tc.code"), "1");
}

TEST_F(LedgerCreate, FailsOnAFileItCannotReadAndNeverWritesOverIt) {
    const std::string deep = NestedLedger(MaxXMLDepth + 1);
    // Everything is on one line: 64 tags of 3 characters fill 192 columns, so the name of the 65th
    // starts at column 194. The error points there, which shows that reading stops at the limit
    // and not at the bottom of the 300000 levels.
    std::string veryDeep;
    for (int level = 0; level < 300000; ++level) {
        veryDeep += "<a>";
    }
    for (int level = 0; level < 300000; ++level) {
        veryDeep += "</a>";
    }
    // Two of the Content pointers lead into deep and veryDeep, so those strings must stay alive
    // and unchanged while the cases run.
    const struct {
        const char* Name;
        const char* Content; // null: no file
        const char* Message;
    } cases[] = {
        {"missing", nullptr, "TXMLDBManager.Create: Data/Paiements.xml : No such file or directory"},
        {"empty", "",
         "TXMLDBManager.Create: Data/Paiements.xml : ligne 1, colonne 1 : No document element found"},
        {"cut short", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ledger>\n  <clients>\n    <cli",
         "TXMLDBManager.Create: Data/Paiements.xml : ligne 4, colonne 8 : Error parsing start element tag"},
        {"mismatched tags", "<ledger>\n  <clients>\n</ledger>\n",
         "TXMLDBManager.Create: Data/Paiements.xml : ligne 3, colonne 3 : Start-end tags mismatch"},
        {"nested too deep", deep.c_str(),
         "TXMLDBManager.Create: Data/Paiements.xml : ligne 66, colonne 130 : plus de 64 niveaux "
         "d'imbrication"},
        {"nested 300 000 deep", veryDeep.c_str(),
         "TXMLDBManager.Create: Data/Paiements.xml : ligne 1, colonne 194 : plus de 64 niveaux "
         "d'imbrication"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clears what the previous case left, so that the case without content really starts with
        // no file; removing an absent file is not an error.
        fs::remove(LedgerFile);
        if (c.Content) {
            WriteWholeFile(LedgerFile, c.Content);
        }
        try {
            // The constructor throws, so no store exists and no closing save can run over the
            // unreadable file.
            TXMLDBManager db(LedgerFile);
            ADD_FAILURE() << "no error";
        } catch (const EXMLDBReadError& error) {
            EXPECT_EQ(std::string(error.what()), c.Message);
        }
        // A missing file must stay missing: a failed opening does not create an empty ledger in
        // its place.
        EXPECT_EQ(fs::exists(LedgerFile), c.Content != nullptr);
        if (c.Content) {
            EXPECT_EQ(ReadWholeFile(LedgerFile), c.Content);
        }
        EXPECT_FALSE(fs::exists(LedgerFile + ".tmp"));
    }
}

TEST_F(LedgerSave, ASaveWritesTheFileOnlyWhenTheTreeChangedSinceTheLastOne) {
    TCountedWrites writes;
    // Fresh from a file in its own layout, the store has nothing to write...
    Open();
    EXPECT_TRUE(fDB->Save());
    EXPECT_EQ(writes.Take(), 0);
    // ...from a file in another one (here on one line), it writes it once in its own.
    std::string oneLine = FixtureLedger;
    // Removing the line breaks keeps the indentation blanks and the values, so the tree is the
    // same while the bytes differ from the store's layout.
    std::erase(oneLine, '\n');
    TXMLDBManager& db = Open(oneLine);
    EXPECT_TRUE(db.Save());
    EXPECT_EQ(writes.Take(), 1);
    EXPECT_EQ(ReadWholeFile(LedgerFile), FixtureLedger);
    // The steps share one store and their order matters: "nothing since" relies on the save after
    // "a new text", and the last delete removes the client that the step before it created.
    const struct {
        const char* Name;
        std::function<void()> Request;
        int Writes;
    } steps[] = {
        {"reads", [&] { db.Get("clients.client.code", 5); }, 0},
        {"the same text again", [&] { db.Put("clients.client-code=0123.notes_publiques=relancer en mai"); },
         0},
        {"a delete that matches nothing", [&] { db.Delete("clients.client-code=9999"); }, 0},
        {"a refused put", [&] { db.Put("clients.client-code=0123..notes_publiques=x"); }, 0},
        {"a new text", [&] { db.Put("clients.client-code=0123.notes_publiques=mai"); }, 1},
        {"nothing since", [] {}, 0},
        {"an empty text", [&] { db.Put("clients.client-code=0123.notes_publiques="); }, 1},
        {"a new element", [&] { db.Put("clients.client-code=0789.code=0789"); }, 1},
        {"a delete", [&] { db.Delete("clients.client-code=0789"); }, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        // Some requests, such as the refused put, print to standard output; capturing and dropping
        // it keeps the test log readable.
        testing::internal::CaptureStdout();
        step.Request();
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(db.Save());
        EXPECT_EQ(writes.Take(), step.Writes);
    }
    // A failed save keeps the change pending: the next one writes.
    db.Put("clients.client-code=0123.notes_publiques=juin");
    // The first save is stopped and returns false, the second succeeds; both reach the hook, hence
    // the 2 below.
    writes.InterruptNext();
    EXPECT_FALSE(db.Save());
    EXPECT_TRUE(db.Save());
    EXPECT_EQ(writes.Take(), 2);
    fDB.reset(); // the final save has nothing left to write
    EXPECT_EQ(writes.Take(), 0);
}

TEST_F(LedgerSave, ASaveInTheBackgroundLetsTheTreeBeReadAndIsTakenInBeforeAnyChange) {
    TCountedWrites writes;
    std::string oneLine = FixtureLedger;
    // A file in another layout gives the background save something to write without any put.
    std::erase(oneLine, '\n');
    TXMLDBManager& db = Open(oneLine);
    db.SaveInBackground();
    EXPECT_EQ(db.Get("clients.client-code=0456.code"), "0456");
    // Running or done, it covers the tree as it stands: nothing more to write.
    EXPECT_TRUE(db.Save());
    // The put first waits for the background save to be over, so the count is settled on the next
    // line and the file holds the text from before this put.
    db.Put("clients.client-code=0123.notes_publiques=mai");
    EXPECT_EQ(writes.Take(), 1);
    // The temporary store finds the file in its own layout, so closing it writes nothing and
    // leaves the count below undisturbed.
    EXPECT_EQ(TXMLDBManager(LedgerFile).Get("clients.client-code=0123.notes_publiques"), "relancer en mai");
    EXPECT_TRUE(db.Save());
    EXPECT_EQ(writes.Take(), 1);
    EXPECT_EQ(TXMLDBManager(LedgerFile).Get("clients.client-code=0123.notes_publiques"), "mai");

    // A failed one is reported once it is over, and the next save writes.
    TXMLDBManager& reread = Open(oneLine);
    fMessages.Clear();
    // Set before the save starts, since the background write may reach the hook at any moment
    // afterwards.
    writes.InterruptNext();
    reread.SaveInBackground();
    reread.WaitForBackgroundSave();
    ASSERT_EQ(fMessages.Shown().size(), 1u);
    EXPECT_TRUE(
        fMessages.Shown()[0].starts_with("Error:TXMLDBManager.Save: " + LedgerFile + " non enregistre"));
    EXPECT_TRUE(reread.Save());
    EXPECT_EQ(writes.Take(), 2);
    EXPECT_EQ(ReadWholeFile(LedgerFile), FixtureLedger);
}

TEST_F(LedgerSave, TheStoreSavesWhenItEnds) {
    Open().Put("clients.client-code=0123.notes_publiques=fin");
    fDB.reset();
    EXPECT_EQ(TXMLDBManager(LedgerFile).Get("clients.client-code=0123.notes_publiques"), "fin");
}

TEST_F(LedgerSave, AStoreOpenedReadOnlyNeverWritesItsFile) {
    WriteWholeFile(LedgerFile, FixtureLedger);
    {
        TXMLDBManager reader(LedgerFile, TOpenMode::ReadOnly);
        EXPECT_EQ(reader.Get("clients.client-code=0456.code"), "0456");
        // This text is not even XML, so any write by the reader, from Save or on closing, would
        // show in the final comparison.
        WriteWholeFile(LedgerFile, "changed by its owner meanwhile");
        reader.Put("clients.client-code=0123.notes_publiques=fin");
        EXPECT_FALSE(reader.Save());
    }
    EXPECT_EQ(ReadWholeFile(LedgerFile), "changed by its owner meanwhile");
}

TEST_F(LedgerSave, ASaveInterruptedBeforeTheRenameLeavesThePreviousFileWhole) {
    TXMLDBManager& db = Open();
    db.Put("clients.client-code=0123.notes_publiques=nouvelle");
    {
        // The guard's scope must end before the second save, which would otherwise be stopped as
        // well.
        TInterruptBeforeReplace crash;
        EXPECT_FALSE(db.Save());
    }
    // the previous file is there, whole (it was read above); the new text waits beside it
    EXPECT_EQ(ReadWholeFile(LedgerFile), FixtureLedger);
    EXPECT_TRUE(fs::exists(LedgerFile + ".tmp"));
    // the next save goes through, over the temporary file left behind
    EXPECT_TRUE(db.Save());
    EXPECT_FALSE(fs::exists(LedgerFile + ".tmp"));
    EXPECT_EQ(TXMLDBManager(LedgerFile).Get("clients.client-code=0123.notes_publiques"), "nouvelle");
}

TEST_F(LedgerSave, ASaveThatCannotWriteReportsTheCauseKeepsTheFileAndTriesAgainNextTime) {
    const struct {
        const char* Name;
        std::function<void()> Block;
        std::function<void()> Unblock;
        const char* Kept;  // where the previous ledger then is
        const char* Cause; // after the temporary file's name, beside where the ledger really lies
    } cases[] = {
        {"folder replaced by a file",
         [] {
             // With a plain file named Data, the path to the temporary file runs through something
             // that is not a folder, so creating it fails.
             fs::rename("Data", "Data.kept");
             WriteWholeFile("Data", "");
         },
         [] {
             // The file has to go first: a folder cannot be renamed onto an existing file.
             fs::remove("Data");
             fs::rename("Data.kept", "Data");
         },
         "Data.kept/Paiements.xml", ".tmp : Not a directory"},
        {"temporary name taken by a folder", [] { fs::create_directories("Data/Paiements.xml.tmp/x"); },
         [] { fs::remove_all("Data/Paiements.xml.tmp"); }, "Data/Paiements.xml", ".tmp : Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TXMLDBManager& db = Open();
        // Resolved while the path is still intact, because canonical fails on a path that does not
        // exist, as in the first case once blocked.
        const std::string real = fs::canonical(LedgerFile).string();
        fMessages.Clear();
        db.Put("clients.client-code=0123.notes_publiques=nouvelle");
        c.Block();
        EXPECT_FALSE(db.Save());
        EXPECT_EQ(fMessages.Shown(),
                  std::vector<std::string>{"Error:TXMLDBManager.Save: " + LedgerFile +
                                           " non enregistre : creation de " + real + c.Cause});
        EXPECT_EQ(ReadWholeFile(c.Kept), FixtureLedger);
        c.Unblock();
        // No new put is made: the change refused above is still pending in the tree and reaches
        // the file now.
        EXPECT_TRUE(db.Save());
        EXPECT_EQ(TXMLDBManager(LedgerFile).Get("clients.client-code=0123.notes_publiques"), "nouvelle");
    }
}
