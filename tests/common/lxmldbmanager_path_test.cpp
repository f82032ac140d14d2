#include <gtest/gtest.h>

#include "lgive_way.h"
#include "lxml_text.h"
#include "support/ledger_fixture.h"

namespace {

using LedgerGet = TLedgerTest;
using LedgerPut = TLedgerTest;
using LedgerDelete = TLedgerTest;

struct TGetCase {
    const char* Path;
    const char* Expected;
};

struct TChangeCase {
    const char* Path;
    const char* Returns;  // what Put answers (Delete always answers "")
    const char* Check;    // a Get path showing the change; null: the file must not change at all
    const char* Expected; // what Check then reads
    const char* Stdout;   // what the store writes to standard output
};

} // namespace

TEST_F(LedgerGet, ReadsThePathsOfTheLedger) {
    const TGetCase cases[] = {
        {"clients.client.code", "0123;0456"}, // the empty <code/> contributes no field
        {"clients.client-code=0123.notes_publiques", "relancer en mai"},
        {"clients.client.notes_publiques", "relancer en mai;a-b=c.d;sans code"}, // before or after factures
        {"clients.client.factures.facture-code=FA12345.montant_ttc", "1250.40"},
        // climbing: two dots go to the element holding the filtered one, three dots one level higher
        {"clients.client.factures.facture-code=FA12345...code", "0123"},
        {"clients.client.factures.facture.status_comptable=due..code", "FA12346;FA20001"},
        {"clients.client.factures.facture.status_comptable=due....code", "0123;0456"},
        {"clients..clients.client-code=0456.code", "0456"},
        {"..clients.client.code", ""}, // nothing above the root element
        {"clients.client-code=0123.factures.facture-code=FA12345.paiements.paiement.index", "1;2;3"},
        // an empty note and a note of two text nodes contribute nothing
        {"clients.client-code=0123.factures.facture-code=FA12345.paiements.paiement.note", "virement"},
        // escaped values; unescaped, the '.' cuts the step
        {"clients.client.notes_publiques=a\\-b\\=c\\.d..code", "0456"},
        {"clients.client.factures.facture.societe=SOC\\. ANONYME..code", "FA12345"},
        {"clients.client.factures.facture.societe=SOC. ANONYME..code", ""},
        // an empty filter value matches nothing, not even an empty key
        {"clients.client-code=.notes_publiques", ""},
        {"clients.client.code=..notes_publiques", ""},
        {"clients.client-code=9999.code", ""},
        {"clients.client-Code=0123.code", ""}, // names are compared exactly
        {"", ""},
    };
    TXMLDBManager& db = Open();
    for (const TGetCase& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(db.Get(c.Path), c.Expected);
    }
    EXPECT_TRUE(fMessages.Lines().empty());
}

TEST_F(LedgerGet, WarnsWhenTheExpectedCountDiffersAndReturnsTheValuesAnyway) {
    const struct {
        const char* Path;
        int Expected;
        const char* Returns;
        const char* Warning; // null: no warning
    } cases[] = {
        {"clients.client.code", 3, "0123;0456",
         "TXMLDBManager.GET:  clients.client.code // 3  champs attendus,  2  champs retournes"},
        {"clients.client.code", 2, "0123;0456", nullptr},
        {"clients.client.code", -1, "0123;0456", nullptr},
        {"clients.client-code=9999.code", 1, "",
         "TXMLDBManager.GET:  clients.client-code=9999.code // 1  champs attendus,  0  champs retournes"},
        {"clients.client-code=9999.code", 0, "", nullptr},
    };
    TXMLDBManager& db = Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path + std::string(" ") + std::to_string(c.Expected));
        fMessages.Clear();
        EXPECT_EQ(db.Get(c.Path, c.Expected), c.Returns);
        if (c.Warning) {
            EXPECT_EQ(fMessages.Lines(), (std::vector<std::string>{"---Warning---", c.Warning}));
        } else {
            EXPECT_TRUE(fMessages.Lines().empty());
        }
        EXPECT_TRUE(fMessages.Shown().empty());
    }
}

// The first lookup by a text walks the whole ledger; it gives way meanwhile, and a lookup made while
// it gives way sees the whole index or builds it, never a part of it.
TEST_F(LedgerGet, ALookupByTextGivesWayWhileItsIndexIsBuiltAndNoneSeesAPartOfIt) {
    constexpr int Factures = 600;
    std::string ledger = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ledger><clients><client code=\"0123\">"
                         "<code>0123</code><factures>";
    std::string expected;
    for (int i = 0; i < Factures; ++i) {
        const std::string code = "FA" + std::to_string(10000 + i);
        ledger += "<facture code=\"" + code + "\"><code>" + code + "</code><date>05/03/2019</date></facture>";
        expected += (i == 0 ? "" : ";") + code;
    }
    ledger += "</factures></client></clients></ledger>\n";
    TXMLDBManager& db = Open(ledger);
    const std::string path = "clients.client.factures.facture.date=05/03/2019..code";
    std::vector<std::string> seenMeanwhile;
    {
        const TGiveWayScope scope([&] { seenMeanwhile.push_back(db.Get(path)); },
                                  std::chrono::milliseconds(0));
        EXPECT_EQ(db.Get(path), expected);
    }
    ASSERT_FALSE(seenMeanwhile.empty());
    for (const std::string& seen : seenMeanwhile) {
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(LedgerPut, CreatesClientsThenTheClientWithItsCodeOnAnEmptyLedger) {
    TXMLDBManager& db = Open(EmptyLedger);
    EXPECT_EQ(db.Get("clients.client.code"), "");
    const std::string created = R"(<?xml version="1.0" encoding="utf-8"?>
<ledger>
  <clients>
    <client code="0789">
      <code>0789</code>
    </client>
  </clients>
</ledger>
)";
    EXPECT_EQ(db.Put("clients.client-code=0789.code=0789"), "");
    EXPECT_EQ(SavedText(), created);
    // Repeating it finds everything and only sets the text again.
    EXPECT_EQ(db.Put("clients.client-code=0789.code=0789"), "ok");
    EXPECT_EQ(SavedText(), created);
}

TEST_F(LedgerPut, SetsOrCreatesTheLastStep) {
    const TChangeCase cases[] = {
        {"clients.client-code=0123.factures.facture-code=FA12345.date=06/03/2019", "ok",
         "clients.client.factures.facture-code=FA12345.date", "06/03/2019", ""},
        {"clients.client-code=0123.factures.facture-code=FA12346.societe=B", "",
         "clients.client.factures.facture-code=FA12346.societe", "B", ""},
        // an attribute value not there yet: a sibling element is created last
        {"clients.client-code=0999.code=0999", "", "clients.client.code", "0123;0456;0999", ""},
        {"clients.client-code=0456.factures.facture-code=FA20002.code=FA20002", "",
         "clients.client-code=0456.factures.facture.code", "FA20001;FA20002", ""},
        // every matching element is updated; under the client without invoices the path is created,
        // and that last client's answer is the answer
        {"clients.client.factures.facture.status_comptable=paye", "",
         "clients.client.factures.facture.status_comptable", "paye;paye;paye;paye", ""},
        {"clients.client-code=0123.notes_publiques=SOC\\. A\\-B\\=C", "ok",
         "clients.client.notes_publiques=SOC\\. A\\-B\\=C..code", "0123", ""},
        // an empty value leaves the element without text, as the file will hold it
        {"clients.client-code=0123.notes_publiques=", "ok", "clients.client.notes_publiques",
         "a-b=c.d;sans code", ""},
        // refused or outside the paths a Put takes: nothing changes
        {"clients.client-code=0123..notes_publiques=x", "", nullptr, nullptr,
         "Remontée arborescence interdite pour le PUT\n"},
        {"clients.client-code=0123.factures.facture-code=FA12345.paiements.paiement-index=3.note=x", "ok",
         nullptr, nullptr, "Vaultrix_Unit:TVaultrix_Form.PUT: multichamp texte\n"},
        {"clients.client.code=0123.notes_publiques=x", "", nullptr, nullptr, ""},
    };
    for (const TChangeCase& c : cases) {
        SCOPED_TRACE(c.Path);
        TXMLDBManager& db = Open();
        testing::internal::CaptureStdout();
        EXPECT_EQ(db.Put(c.Path), c.Returns);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.Stdout);
        if (c.Check) {
            EXPECT_EQ(db.Get(c.Check), c.Expected);
        } else {
            EXPECT_EQ(SavedText(), FixtureLedger);
        }
    }
    EXPECT_TRUE(fMessages.Lines().empty());
}

TEST_F(LedgerPut, RefusesANameThatWouldMakeTheFileUnreadable) {
    TXMLDBManager& db = Open();
    const struct {
        const char* Path;
        const char* Name;
    } cases[] = {
        {"clients.client-code=0123.1note=x", "1note"},
        {"clients.client-co\\=de=7.code=7", "co=de"},
        {"clients.client-=7.code=7", ""},
        {"clients.=x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        fMessages.Clear();
        EXPECT_EQ(db.Put(c.Path), "");
        const std::string warning = "TXMLDBManager.PUT: nom XML invalide : [" + std::string(c.Name) + "]";
        EXPECT_EQ(fMessages.Lines(), (std::vector<std::string>{"---Warning---", warning}));
    }
    EXPECT_EQ(SavedText(), FixtureLedger);
}

TEST_F(LedgerPut, RefusesToNestDeeperThanAFileMayBeRead) {
    TXMLDBManager& db = Open(EmptyLedger);
    // The root is the first level: a path of 63 steps reaches the deepest level a file may have.
    const auto path = [](int Steps) {
        std::string text;
        for (int step = 1; step < Steps; ++step) {
            text += "a.";
        }
        return text + "b=x";
    };
    EXPECT_EQ(db.Put(path(MaxXMLDepth)), "");
    EXPECT_EQ(
        fMessages.Errors(),
        std::vector<std::string>{"TXMLDBManager.PUT: chemin refuse (plus de 64 niveaux d'imbrication) : " +
                                 path(MaxXMLDepth)});
    EXPECT_EQ(SavedText(), EmptyLedger);
    EXPECT_EQ(db.Put(path(MaxXMLDepth - 1)), "");
    const std::string deepest = path(MaxXMLDepth - 1).substr(0, path(MaxXMLDepth - 1).size() - 2);
    EXPECT_EQ(db.Get(deepest), "x");
    fDB.reset(); // the file it saves opens again
    EXPECT_EQ(TXMLDBManager(LedgerFile).Get(deepest), "x");
}

TEST_F(LedgerDelete, RemovesTheFirstTargetUnderEachElementReached) {
    const TChangeCase cases[] = {
        // a final step removes only the first match
        {"clients.client", "", "clients.client.code", "0456", ""},
        {"clients.client-code=0123.factures.facture-code=FA12345.paiements.paiement", "",
         "clients.client.factures.facture.paiements.paiement.index", "2;3", ""},
        {"clients.client-code=0123.factures.facture-code=FA12346", "", "clients.client.factures.facture.code",
         "FA12345;FA20001", ""},
        {"clients.client-code=0123.notes_publiques", "", "clients.client.notes_publiques",
         "a-b=c.d;sans code", ""},
        // a filter then a climb: the date of every invoice still due
        {"clients.client.factures.facture.status_comptable=due..date", "",
         "clients.client.factures.facture.date", "05/03/2019", ""},
        // a climb that removes the element an earlier step is walking
        {"clients.client..client", "", "clients.client.notes_publiques", "", ""},
        {"clients.client.factures.facture-code=FA12345...factures", "",
         "clients.client.factures.facture.code", "FA20001", ""},
        // nothing matches: the tree and the file are untouched
        {"clients.client-code=9999", "", nullptr, nullptr, ""},
        {"clients.client-code=", "", nullptr, nullptr, ""},
        {"clients.client-code=.notes_publiques", "", nullptr, nullptr, ""},
        {"clients.client.code=0123", "", nullptr, nullptr, ""}, // a text filter as last step removes nothing
        {"..clients", "", nullptr, nullptr, ""},
    };
    for (const TChangeCase& c : cases) {
        SCOPED_TRACE(c.Path);
        TXMLDBManager& db = Open();
        EXPECT_EQ(db.Delete(c.Path), c.Returns);
        if (c.Check) {
            EXPECT_EQ(db.Get(c.Check), c.Expected);
        } else {
            EXPECT_EQ(SavedText(), FixtureLedger);
        }
    }
}
