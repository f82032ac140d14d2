// Changes carry only text the ledger file can hold: after every change, refused or accepted, the file
// is read back by a strict XML reader that shares nothing with the store.
#include <QXmlStreamReader>

#include "server/server_fixture.h"

namespace {

class LedgerTextTest : public TServerFixture {
protected:
    std::string LedgerFile() const { return ReadWholeFile("Data/Paiements.xml"); }

    // Empty when a strict reader reads the whole file; else its reason and position.
    static std::string StrictReadError(const std::string& Text) {
        // The reader gets the raw bytes, so it does the decoding itself and malformed UTF-8 counts
        // as an error, as a forbidden character does.
        QXmlStreamReader reader(QByteArray::fromStdString(Text));
        // An error also makes atEnd() true, so a malformed or truncated file ends the loop instead
        // of hanging it; hasError() then tells the two endings apart.
        while (!reader.atEnd()) {
            reader.readNext();
        }
        if (!reader.hasError()) {
            return "";
        }
        return reader.errorString().toStdString() + " line " + std::to_string(reader.lineNumber());
    }
};

} // namespace

TEST_F(LedgerTextTest, ChangesWithTextTheFileCannotHoldAreRefusedAndTheFileStaysReadable) {
    LoadLedger({{"0123", {{"FA12345", "due", "01/03/2019", "1000", {}}}, "note"}});
    // Two kinds of bad text: bytes that are not UTF-8 (a lone FF, a C3 cut short, the overlong C0
    // AF), and well-formed characters that XML 1.0 forbids (01, 02, 0B, U+FFFE, U+FFFF). They sit
    // in different fields, so checking only the last one would not pass.
    const struct {
        const char* id;
        std::string msg;
    } refused[] = {
        {"ADDFACTURE", "FA80010\xFF;05/03/2019;0123;SOC;100"},
        {"ADDFACTURE", "FA80011;05/03/2019;0123;SOC\x01\x02;100"},
        {"ADDFACTURE", "FA80012;05/03/2019;0124;SOC \xEF\xBF\xBE;100"},
        {"ADDPAIEMENT", "FA12345;05/03/2019;100;note \x01\x02"},
        {"ADDPAIEMENT", "FA12345;05/03/2019;100;virement \xC3"},
        {"ADDPAIEMENT", "FA12345;05/03/2019;100;ok;\x0B apres la note"},
        {"SETNOTECLIENT", "0123;appel \xEF\xBF\xBF"},
        {"SETNOTECLIENT", "0123;\xC0\xAF"},
    };
    // Taken once, ahead of the loop: each refusal must leave these exact bytes, so a change
    // written and then half undone would show.
    const std::string before = LedgerFile();
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.id) + ";" + c.msg);
        // Without this, the count below would include the errors of the earlier cases.
        fMessages.Clear();
        EXPECT_EQ(Request(c.id, c.msg), "");
        // An ASSERT, since the next line indexes the first error.
        ASSERT_EQ(fMessages.Errors().size(), 1u);
        EXPECT_NE(fMessages.Errors()[0].find(c.id), std::string::npos);
        EXPECT_EQ(LedgerFile(), before);
        EXPECT_EQ(StrictReadError(LedgerFile()), "");
    }
    // The file alone does not show what the store holds in memory: these two requests check that
    // no refused payment or note stayed there.
    EXPECT_EQ(Request("GRILLEPAIEMENTS", "FA12345"), "");
    EXPECT_EQ(Request("GETNOTECLIENT", "0123"), "0123;note");
}

TEST_F(LedgerTextTest, AccentedTextIsStoredAndReadBackIntact) {
    LoadLedger({{"0123", {{"FA12345", "due", "01/03/2019", "1000", {}}}}});
    const std::string societe = "PHARMACIE DE L'\xC3\x89TOILE & FILS <SARL>";
    // The tab is deliberate: it is a control character that XML allows, unlike the 0B refused
    // above.
    const std::string note = "relanc\xC3\xA9 \xC3\xA0 No\xC3\xABl \xE2\x80\x94 t\xC3\xA9l.\tbureau";
    const std::string paiement = "ch\xC3\xA8que n\xC2\xB0 12 \xE2\x82\xAC";
    const struct {
        const char* id;
        std::string msg;
        const char* readId;
        const char* readMsg;
        std::string reply;
    } accepted[] = {
        {"ADDFACTURE", "FA80010;05/03/2019;0456;" + societe + ";100", "INFOCOMPTAFACTURE", "FA80010",
         "0456;FA80010;" + societe + ";05/03/2019;100;due"},
        {"ADDPAIEMENT", "FA12345;05/03/2019;100;" + paiement, "GRILLEPAIEMENTS", "FA12345",
         "FA12345;1;05/03/2019;100;" + paiement},
        {"SETNOTECLIENT", "0123;" + note, "GETNOTECLIENT", "0123", "0123;" + note},
    };
    // The ledger is not reloaded between cases, so each change is saved on top of the previous
    // ones.
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Request(c.id, c.msg), "");
        EXPECT_EQ(StrictReadError(LedgerFile()), "");
        EXPECT_EQ(Request(c.readId, c.readMsg), c.reply);
    }
    EXPECT_EQ(fMessages.Errors(), std::vector<std::string>{});
    // The store saved the text as it came, escaped for XML only.
    EXPECT_NE(LedgerFile().find("<notes_publiques>" + note + "</notes_publiques>"), std::string::npos);
    // Only &, < and > are escaped here; the apostrophe and the accented bytes stay as they came.
    EXPECT_NE(LedgerFile().find("<societe>PHARMACIE DE L'\xC3\x89TOILE &amp; FILS &lt;SARL&gt;</societe>"),
              std::string::npos);
}
