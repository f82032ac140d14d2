/*
 * Checks the language-dependent side of SM: amounts spelled in French words, pharmacy names cut
 * down to their distinctive part, accented text turned into plain capitals, and a similarity score
 * between two strings. The tests are independent tables or direct calls with exact expected
 * results. The upper-case tests also capture messages, because a letter missing from the folding
 * table is reported and not dropped.
 */
#include "lstring_manager_unit.h"

#include <gtest/gtest.h>

#include "support/captured_messages.h"

// Numbers read as groups of three digits: 1234567 is 1 million, 234 thousand, 567. A group of one
// is silent before "mille", hence "un million mille" for 1001000, but spoken before "million" and
// "milliard". Negative numbers give an empty text. The values are 64-bit because 300000000000 does
// not fit in 32.
TEST(IntegerToText, FrenchWordsWithTheirAgreementRules) {
    const std::pair<int64_t, std::string> cases[] = {
        {0, "zéro"},
        {1, "un"},
        {16, "seize"},
        {17, "dix-sept"},
        {21, "vingt et un"},
        {32, "trente-deux"},
        {61, "soixante et un"},
        {70, "soixante-dix"},
        {71, "soixante et onze"},
        {72, "soixante-douze"},
        {79, "soixante-dix-neuf"},
        {80, "quatre-vingts"},
        {81, "quatre-vingt-un"},
        {90, "quatre-vingt-dix"},
        {91, "quatre-vingt-onze"},
        {99, "quatre-vingt-dix-neuf"},
        {100, "cent"},
        {101, "cent un"},
        {180, "cent quatre-vingts"},
        {200, "deux cents"},
        {201, "deux cent un"},
        {1000, "mille"},
        {1001, "mille un"},
        {2000, "deux mille"},
        {21000, "vingt et un mille"},
        // Before "mille" neither "cent" nor "vingt" takes its s; before "millions", a noun, they do.
        {80000, "quatre-vingt mille"},
        {200000, "deux cent mille"},
        {2500000, "deux millions cinq cent mille"},
        {180000, "cent quatre-vingt mille"},
        {200000000, "deux cents millions"},
        {80000000, "quatre-vingts millions"},
        {300000000000, "trois cents milliards"},
        {1000000, "un million"},
        {1001000, "un million mille"},
        {2000000, "deux millions"},
        {1234567, "un million deux cent trente-quatre mille cinq cent soixante-sept"},
        {1000000000, "un milliard"},
        {2000000001, "deux milliards un"},
        {-5, ""},
        {-1234567, ""},
    };
    for (const auto& [number, words] : cases) {
        SCOPED_TRACE(number);
        EXPECT_EQ(SM.IntegerToText(number), words);
    }
}

// "LA PHARMACIE" comes back whole because removing its generic words would leave nothing to
// identify it. Runs of small words go as well, so "DE LA DE LA PAIX" ends as "PAIX".
TEST(ReducePharmacyName, GenericWordsGoUnlessTooLittleIsLeft) {
    const std::pair<std::string, std::string> cases[] = {
        {"PHARMACIE DE LA GARE", "GARE"},
        {"NOUVELLE PHARMACIE DU CENTRE", "CENTRE"},
        {"GRANDE PHARMACIE DES ALPES", "GRANDE ALPES"},
        {"LA PHARMACIE", "LA PHARMACIE"},
        {"pharmacie x", "pharmacie x"},
        {"OFFICINE D'ABIDJAN", "ABIDJAN"},
        {"CITY PHARMACY", "CITY"},
        // The small words count only between blanks.
        {"LA GARE DE", "LA GARE DE"},
        {"PHARMACIE DE LA DE LA PAIX", "PAIX"},
    };
    for (const auto& [name, reduced] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SM.ReducePharmacyName(name), reduced);
    }
}

// The result can differ in length from the input: "œ" becomes the two letters OE, and a two-byte
// accented letter becomes one byte.
TEST(MyUpperCase, FoldsTheFrenchAccentsToPlainCapitals) {
    TCapturedMessages messages;
    EXPECT_EQ(SM.MyUpperCase("éèçœ"), "EECOE");
    EXPECT_EQ(SM.MyUpperCase("zéro"), "ZERO");
    EXPECT_EQ(SM.MyUpperCase("àâä êë ìîï ôö ùûü ÿ ËÏ"), "AAA EE III OO UUU Y EI");
    EXPECT_EQ(SM.MyUpperCase("Abc-1;Z"), "ABC-1;Z");
    // A lead byte at the very end is copied as it is.
    EXPECT_EQ(SM.MyUpperCase("a\xC3"), "A\xC3");
    EXPECT_TRUE(messages.Lines().empty());
}

// The reported 137 is the second UTF-8 byte of "É" (C3 89), not its code point.
TEST(MyUpperCase, AnAccentedLetterOutsideTheTableIsKeptWithAWarning) {
    TCapturedMessages messages;
    EXPECT_EQ(SM.MyUpperCase("Élan"), "ÉLAN");
    EXPECT_EQ(messages.Lines(),
              (std::vector<std::string>{"---Warning---",
                                        "TStringManager.MyUpperCase: caractere non reconnu, ord =  137"}));
}

// The scores equal 200 times the matched characters, kept in order, divided by the total length.
// "aab" and "ab" match 2 of 5 in all, so 400 / 5 = 80; "ab" and "ba" can match only one letter
// without crossing, so 200 / 4 = 50. Two empty strings, where that division has no meaning, score
// 100.
TEST(Distance, CountsEqualCharactersThatDoNotCross) {
    const struct {
        std::string A;
        std::string B;
        double Score;
    } cases[] = {
        {"abc", "abc", 100},  {"abc", "xyz", 0},      {"", "", 100},     {"ab", "ba", 50},
        {"abc", "", 0},       {"abcd", "abxd", 75},   {"abc", "ABC", 0}, {"aab", "ab", 80},
        {"GARE", "GRAE", 75}, {"SENEGAL", "SEN", 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.A + " / " + c.B);
        EXPECT_DOUBLE_EQ(SM.Distance(c.A, c.B), c.Score);
    }
}
