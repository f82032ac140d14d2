/*
 * Checks which byte strings the XML file can hold, how the others are repaired, and that the store
 * turns them away. IsXMLText judges, ToXMLText substitutes, and Put refuses without altering the
 * saved text.
 */
#include "lxml_chars.h"

#include <gtest/gtest.h>

#include "support/ledger_fixture.h"

TEST(IsXMLText, AcceptsUtf8TheFileCanCarryAndRefusesTheRest) {
    // The accepted rows sit close to the limits that the refused ones cross, such as U+FFFD beside
    // U+FFFE. The nul row gives its length explicitly, since a plain literal would end at the nul
    // and pass as "a".
    const struct {
        const char* name;
        std::string text;
        bool accepted;
    } cases[] = {
        {"empty", "", true},
        {"ascii", "SOC. ANONYME - RUE=1", true},
        {"accents", "PHARMACIE DE L'\xC3\x89TOILE, relanc\xC3\xA9 \xC3\xA0 No\xC3\xABl", true},
        {"tab, line feed, carriage return", "a\tb\nc\rd", true},
        {"three bytes, last before U+FFFE", "\xE2\x80\x94 \xEF\xBF\xBD", true},
        {"four bytes, highest code", "\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBD", true},
        {"delete and C1 controls", "\x7F \xC2\x85", true},
        {"byte 0xFF", "FA80010\xFF", false},
        {"C0 controls", "note \x01\x02", false},
        {"nul", std::string("a\0b", 3), false},
        {"vertical tab", "a\x0B", false},
        {"U+FFFE", "a\xEF\xBF\xBE", false},
        {"U+FFFF", "a\xEF\xBF\xBF", false},
        {"lone continuation byte", "a\x80", false},
        {"sequence cut at the end", "caf\xC3", false},
        {"sequence cut by an ascii byte", "\xE2\x80z", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsXMLText(c.text), c.accepted);
    }
}

TEST(ToXMLText, ReplacesWhatTheFileCannotCarryAndKeepsTheRest) {
    // Markup characters come back as they are: escaping is not done here.
    EXPECT_EQ(ToXMLText("L'\xC3\x89TOILE\ta\nb\rc <b>X</b>"), "L'\xC3\x89TOILE\ta\nb\rc <b>X</b>");
    // Each refused character becomes one U+FFFD, the bytes EF BF BD. The two controls and the
    // stray FF give one each, and the three bytes of U+FFFF give a single one together, four in
    // all.
    EXPECT_EQ(ToXMLText("a\x01\x1b[31m\xFF\xEF\xBF\xBF"),
              "a\xEF\xBF\xBD\xEF\xBF\xBD[31m\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(ToXMLText("caf\xC3"), "caf\xEF\xBF\xBD");
}

namespace {
using XMLTextStoreTest = TLedgerTest;
} // namespace

TEST_F(XMLTextStoreTest, PutRefusesTextTheFileCannotCarry) {
    TXMLDBManager& db = Open();
    const std::string before = SavedText();
    // The first two paths carry the bad text in the value to set, the third in the key that
    // selects the element.
    for (const std::string& path : {std::string("clients.client-code=0123.notes_publiques=a\x01"),
                                    std::string("clients.client-code=0123.notes_publiques=\xFF"),
                                    std::string("clients.client-code=9\xEF\xBF\xBF.code=9")}) {
        SCOPED_TRACE(path);
        // Drops the messages of the previous path, so that exactly one error is counted for each.
        fMessages.Clear();
        EXPECT_EQ(db.Put(path), "");
        ASSERT_EQ(fMessages.Errors().size(), 1u);
        EXPECT_TRUE(fMessages.Errors()[0].starts_with("TXMLDBManager.PUT: texte refuse"));
        EXPECT_EQ(SavedText(), before);
    }
    EXPECT_EQ(db.Put("clients.client-code=0123.notes_publiques=relanc\xC3\xA9\tle 5"), "ok");
    EXPECT_EQ(db.Get("clients.client-code=0123.notes_publiques"), "relanc\xC3\xA9\tle 5");
}
