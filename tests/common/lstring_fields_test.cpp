/*
 * The text tools of SM are tested here: cutting a line into fields, escaping separators inside a
 * field, and searching, replacing, copying and trimming. Positions are counted from 1 throughout,
 * and 0 or an empty text stands for nothing found. The escaping tests join the tools into one
 * path, where EscapeChars prepares a value, GetFieldWithEscapeChars cuts it out again and
 * UnescapeChars restores it. Most other cases fix what happens at the edges, such as empty input
 * or positions outside the text.
 */
#include "lstring_manager_unit.h"

#include <gtest/gtest.h>

#include "support/captured_messages.h"

namespace {

struct TFieldCase {
    std::string Line;
    int Pos;
    std::string Expected;
};

} // namespace

TEST(FieldCount, EmptyHasNoFieldElseSeparatorsPlusOne) {
    EXPECT_EQ(SM.FieldCount("", ';'), 0);
    EXPECT_EQ(SM.FieldCount("a", ';'), 1);
    EXPECT_EQ(SM.FieldCount(";", ';'), 2);
    // Three separators make four fields, the second and the last of them empty.
    EXPECT_EQ(SM.FieldCount("a;;b;", ';'), 4);
    // Escapes are not recognised when counting.
    EXPECT_EQ(SM.FieldCount("a\\.b.c", '.'), 3);
}

TEST(GetField, EmptyAndMissingFieldsBothReadEmpty) {
    // Since a missing field and an empty one look alike, only FieldCount can tell them apart. A
    // backslash means nothing to GetField, which cuts the escaped separator of the last case like
    // any other.
    const TFieldCase cases[] = {
        {"a;;b;", 1, "a"}, {"a;;b;", 2, ""},       {"a;;b;", 3, "b"},   {"a;;b;", 4, ""}, {"a;;b;", 9, ""},
        {"a;;b;", 0, ""},  {"a;;b;", -1, ""},      {";x", 1, ""},       {";x", 2, "x"},   {"", 1, ""},
        {"abc", 1, "abc"}, {"12;FA1;x", 2, "FA1"}, {"a\\;b;c", 2, "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line + " #" + std::to_string(c.Pos));
        EXPECT_EQ(SM.GetField(c.Line, c.Pos, ';'), c.Expected);
    }
}

TEST(GetFieldWithEscapeChars, EscapedSeparatorStaysInsideTheFieldWithItsBackslash) {
    // What counts is whether the number of backslashes before the separator is odd. With three,
    // the first two are an escaped backslash and the third escapes the point, so the field goes
    // on; with two, the point is a boundary.
    const TFieldCase cases[] = {
        {"a\\.b.c", 1, "a\\.b"},
        {"a\\.b.c", 2, "c"},
        {"a\\.b.c", 3, ""},
        {".a", 1, ""},
        {".a", 2, "a"},
        {"clients.client-code=12\\.5\\-3.factures", 2, "client-code=12\\.5\\-3"},
        {"x\\.", 1, "x\\."},
        // An escaped backslash escapes nothing: the separator after it is a boundary.
        {"ab\\\\.c", 1, "ab\\\\"},
        {"ab\\\\.c", 2, "c"},
        {"a\\\\\\.b.c", 1, "a\\\\\\.b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line + " #" + std::to_string(c.Pos));
        EXPECT_EQ(SM.GetFieldWithEscapeChars(c.Line, c.Pos, '.'), c.Expected);
    }
}

TEST(Escaping, RoundTripOfThePathCharacters) {
    const std::string escaped = SM.EscapeChars("12.5-3=x", ".-=");
    EXPECT_EQ(escaped, "12\\.5\\-3\\=x");
    EXPECT_EQ(SM.UnescapeChars(escaped, ".-="), "12.5-3=x");
    EXPECT_EQ(SM.UnescapeChars("a\\.b", ".-="), "a.b");
    // Only the pairs for the given characters are reduced; other backslashes stay.
    EXPECT_EQ(SM.UnescapeChars("a\\.b\\c\\n", ".-="), "a.b\\c\\n");
    EXPECT_EQ(SM.EscapeChars("", ".-="), "");
}

// With the backslash among the escaped characters, first, every text survives a path: cut out of it
// whole, then read back byte for byte.
TEST(Escaping, BackslashEscapedFirstRoundTripsAnyText) {
    const std::string chars = "\\.-=";
    for (const std::string text : {"0101\\", "a\\.b", "\\", "\\\\.", "x\\-\\=y", "\\\\\\", "12.5-3=x", ""}) {
        SCOPED_TRACE(text);
        const std::string escaped = SM.EscapeChars(text, chars);
        const std::string path = "a." + escaped + ".b";
        EXPECT_EQ(SM.GetFieldWithEscapeChars(path, 2, '.'), escaped);
        // Reading the field after the value shows that the value did not swallow the separator
        // behind it.
        EXPECT_EQ(SM.GetFieldWithEscapeChars(path, 3, '.'), "b");
        EXPECT_EQ(SM.UnescapeChars(escaped, chars), text);
    }
}

TEST(Escaping, ValueEndingWithABackslashSwallowsTheNextSeparator) {
    // The backslash is never escaped itself, so a value ending with one merges with the next field.
    const std::string path = SM.EscapeChars("ab\\", ".-=") + "." + "c";
    // The value holds none of the listed characters and stays as it is, so the joining point lands
    // right behind its backslash and reads as escaped.
    EXPECT_EQ(SM.GetFieldWithEscapeChars(path, 1, '.'), "ab\\.c");
    EXPECT_EQ(SM.GetFieldWithEscapeChars(path, 2, '.'), "");
}

TEST(FieldIndex, FirstExactFieldElseZero) {
    EXPECT_EQ(SM.GetFieldIndex("a;b;a", "a", ';'), 1);
    EXPECT_EQ(SM.GetFieldIndex("a;b;a", "b", ';'), 2);
    EXPECT_EQ(SM.GetFieldIndex("a;b;a", "B", ';'), 0);
    EXPECT_EQ(SM.GetFieldIndex("ab;b", "a", ';'), 0);
    EXPECT_EQ(SM.GetFieldIndex("a;;b", "", ';'), 2);
    EXPECT_EQ(SM.GetFieldIndex("a;b;", "", ';'), 3);
    // An empty line has no field at all, so not even the empty text is found in it, in keeping
    // with FieldCount.
    EXPECT_EQ(SM.GetFieldIndex("", "", ';'), 0);
}

TEST(FieldsToStringList, LinesOfSoManyFields) {
    // The old entry shows that the list is emptied first, even when there is nothing to put in it.
    std::vector<std::string> list{"old"};
    SM.FieldsToStringList("", ';', &list, 1);
    EXPECT_TRUE(list.empty());
    SM.FieldsToStringList("a;b;", ';', &list, 1);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b", ""}));
    // Five fields taken two at a time give three lines, the last one shorter.
    SM.FieldsToStringList("a;b;c;d;e", ';', &list, 2);
    EXPECT_EQ(list, (std::vector<std::string>{"a;b", "c;d", "e"}));
    // A group size of 0 works like 1.
    SM.FieldsToStringList("a;b", ';', &list, 0);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
}

TEST(FieldsToStringList, MissingListIsReportedAsAnError) {
    TCapturedMessages messages;
    SM.FieldsToStringList("a;b", ';', nullptr, 1);
    EXPECT_EQ(messages.Shown(), std::vector<std::string>{
                                    "Error:TStringManager.FieldsToStringList:CREE LE STRINGLIST ABRUTI !! "});
}

TEST(FieldsSupprimerVides, KeepsTheNonEmptyFieldsJoinedBySemicolons) {
    EXPECT_EQ(SM.FieldsSupprimerVides(";a;;b;", ';'), "a;b");
    EXPECT_EQ(SM.FieldsSupprimerVides(";;", ';'), "");
    EXPECT_EQ(SM.FieldsSupprimerVides("", ';'), "");
    // The result is joined with semicolons even when another separator was given, so it must be
    // cut with a semicolon afterwards.
    EXPECT_EQ(SM.FieldsSupprimerVides("a||b", '|'), "a;b");
}

TEST(FindFirstMissingInteger, SmallestPositiveNumberNotPresent) {
    // Order, duplicates and empty fields do not matter, but spelling does: 01 does not stand for
    // 1, so 1 is still missing from the second to last group of cases that holds it.
    const std::pair<std::string, int> cases[] = {
        {"", 1}, {"1;2;4", 3}, {"3;1;2", 4}, {"2;3", 1}, {"1;1;1", 2}, {"01;2", 1}, {"1;;2", 3}, {"-1;0", 1},
    };
    for (const auto& [list, expected] : cases) {
        SCOPED_TRACE(list);
        EXPECT_EQ(SM.FindFirstMissingInteger(list), expected);
    }
}

TEST(MyReplace, NonOverlappingLeftToRightAndNeverRescanned) {
    EXPECT_EQ(SM.MyReplace("aXbXc", "X", ""), "abc");
    EXPECT_EQ(SM.MyReplace("abc", "", "Z"), "abc");
    // Four blanks are two pairs, each replaced once, so two blanks remain; one call does not
    // reduce a run to a single blank.
    EXPECT_EQ(SM.MyReplace("a    b", "  ", " "), "a  b");
    // The inserted text is not searched again, otherwise this replacement would never end.
    EXPECT_EQ(SM.MyReplace("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(SM.MyReplace("abab", "ab", "x"), "xx");
    EXPECT_EQ(SM.MyReplace("", "a", "b"), "");
    EXPECT_EQ(SM.SlashNToCR("l1\\nl2\\n"), "l1\r\nl2\r\n");
}

TEST(MyStrPos, OneBasedAndZeroWhenAbsentOrEmpty) {
    // The text sought comes first and the text searched second, the reverse of CountOccurences
    // below.
    EXPECT_EQ(SM.MyStrPos("", "abc"), 0);
    EXPECT_EQ(SM.MyStrPos("a", ""), 0);
    EXPECT_EQ(SM.MyStrPos("bc", "abc"), 2);
    EXPECT_EQ(SM.MyStrPos("abcd", "abc"), 0);
    EXPECT_EQ(SM.MyStrPos("B", "abc"), 0);
    // Occurrences may overlap here: aa starts at 1, 2 and 3 in aaaa, so the third is at 3 and
    // there is no fourth. CountOccurences counts the same way, unlike MyReplace.
    EXPECT_EQ(SM.MyStrPosN("aa", "aaaa", 3), 3);
    EXPECT_EQ(SM.MyStrPosN("aa", "aaaa", 4), 0);
    EXPECT_EQ(SM.MyStrPosN("aa", "aaaa", 0), 0);
    EXPECT_EQ(SM.MyStrPosN("aa", "aaaa", -1), 0);
    EXPECT_EQ(SM.CountOccurences("aaa", "aa"), 2);
    EXPECT_EQ(SM.CountOccurences("abc", ""), 0);
    EXPECT_EQ(SM.CountOccurences("a;b;c", ";"), 2);
}

TEST(MyStrCopy, EndPositionBothEndsIncludedClipped) {
    // The last number is an end position, not a length: 2 to 4 gives three characters. Ends
    // outside the text are clipped, and an end before the start gives an empty text.
    EXPECT_EQ(SM.MyStrCopy("abcdef", 2, 4), "bcd");
    EXPECT_EQ(SM.MyStrCopy("abc", 0, 10), "abc");
    EXPECT_EQ(SM.MyStrCopy("abc", 3, 2), "");
    EXPECT_EQ(SM.MyStrCopy("abc", 3, 3), "c");
    EXPECT_EQ(SM.MyStrCopy("abc", 4, 9), "");
    EXPECT_EQ(SM.MyStrCopy("abc", -5, 0), "");
    EXPECT_EQ(SM.MyStrCopy("", 1, 2), "");
}

TEST(PrefixAndSuffix, EmptyNeverCounts) {
    EXPECT_TRUE(SM.BeginsBy("abc", "ab"));
    EXPECT_TRUE(SM.BeginsBy("abc", "abc"));
    // The standard library's starts_with would say true for an empty prefix, so it cannot simply
    // take the place of this function.
    EXPECT_FALSE(SM.BeginsBy("abc", ""));
    EXPECT_FALSE(SM.BeginsBy("", ""));
    EXPECT_FALSE(SM.BeginsBy("ab", "abc"));
    EXPECT_FALSE(SM.BeginsBy("abc", "Ab"));
    EXPECT_TRUE(SM.EndsBy("abc", "bc"));
    EXPECT_FALSE(SM.EndsBy("abc", ""));
    EXPECT_FALSE(SM.EndsBy("bc", "abc"));
    EXPECT_FALSE(SM.EndsBy("abc", "ab"));
}

TEST(StringPrimitives, TrimReverseRemoveFilterExchange) {
    EXPECT_EQ(SM.MonTrim("  a b  ", ' '), "a b");
    EXPECT_EQ(SM.MonTrim("   ", ' '), "");
    // Only the given character is trimmed, so the tabs stop the trimming and protect the blanks
    // inside them.
    EXPECT_EQ(SM.MonTrim("\t a \t", ' '), "\t a \t");
    EXPECT_EQ(SM.MonTrim(";;x;", ';'), "x");
    EXPECT_EQ(SM.InvertString("abc"), "cba");
    EXPECT_EQ(SM.InvertString(""), "");
    EXPECT_EQ(SM.RemoveCharsFromEnd("abc", 5), "");
    // A negative count removes nothing, and one beyond the length empties the text.
    EXPECT_EQ(SM.RemoveCharsFromEnd("abc", -2), "abc");
    EXPECT_EQ(SM.RemoveCharsFromEnd("abc", 1), "ab");
    // The second text lists the characters to keep, with their case: the hyphen, the small b and
    // the 1 are dropped.
    EXPECT_EQ(SM.FilterOutCharacters("A-b 1", "AB "), "A ");
    EXPECT_EQ(SM.TransformePointEnVirgule("1.2.3"), "1,2,3");
    EXPECT_EQ(SM.TransformeVirguleEnPoint("1,2,3"), "1.2.3");
}
