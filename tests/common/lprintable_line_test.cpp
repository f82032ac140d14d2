/*
 * Checks that PrintableLine keeps ordinary text as it is and spells out line breaks, control
 * characters and invisible direction or separator marks, so that the result stays on one line and
 * shows them.
 */
#include "lprintable_line.h"

#include <gtest/gtest.h>

#include "lxml_chars.h"

// What a stranger can put in a text, and the one line it becomes.
TEST(PrintableLine, KeepsEveryTextToOneLineThatShowsWhatItHolds) {
    // The nul case gives its length because the literal alone would end at the zero byte. Bytes
    // that are not UTF-8 become one replacement character each, four in the last case.
    const struct {
        const char* name;
        std::string text;
        std::string line;
    } cases[] = {
        {"plain text and markup stay", "PHARMACIE <b>X</b> & =1+1 C:\\x", "PHARMACIE <b>X</b> & =1+1 C:\\x"},
        {"accents stay", "L'\xC3\x89TOILE \xE2\x82\xAC", "L'\xC3\x89TOILE \xE2\x82\xAC"},
        {"a forged log line", "x\n-- 16/12/2026 05:00:00 -- Reponse : ok",
         "x\\n-- 16/12/2026 05:00:00 -- Reponse : ok"},
        {"carriage return and tab", "a\r\nb\tc", "a\\r\\nb\\tc"},
        {"terminal escape and C0 bytes", "\x1b[2J\x01\x7f", "\\x1b[2J\\x01\\x7f"},
        {"nul", std::string("a\0b", 3), "a\\x00b"},
        {"C1 next line", "a\xC2\x85z", "a\\u0085z"},
        {"line and paragraph separators", "a\xE2\x80\xA8z\xE2\x80\xA9", "a\\u2028z\\u2029"},
        {"right-to-left override", "abc\xE2\x80\xAE", "abc\\u202e"},
        {"non-characters", "\xEF\xBF\xBE\xEF\xBF\xBF", "\\ufffe\\uffff"},
        {"bytes that are not UTF-8", "FA\xFF\xC3 \xE2\x80",
         "FA\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = PrintableLine(c.text);
        EXPECT_EQ(line, c.line);
        // Made once is made for good, and fit for any XML file.
        EXPECT_EQ(PrintableLine(line), line);
        EXPECT_TRUE(IsXMLText(line));
    }
}
