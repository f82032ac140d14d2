/*
 * Checks the conversions between the server's own text and the JSON of the web pages. Single
 * values come first: amounts with a decimal comma, strings, and dates written day first. The later
 * tests pass whole replies, fields joined by ";", to the functions that build rows and objects,
 * where the same rules for values must show again. Text that cannot be converted gives null or no
 * value, never a guess.
 */
#include <gtest/gtest.h>

#include "support/hostile_texts.h"
#include "web/json_text.h"
#include "web/web_replies.h"

// Amounts keep their exact digits: no binary rounding ever shows.
TEST(WebJsonTest, AmountsAreWrittenFromTheirDecimalText) {
    // A space between thousands goes, a comma becomes a point, needless leading zeros and the sign
    // of zero are dropped, but decimals stay as written: 0,10 gives 0.10. Digits are needed on
    // both sides of the separator, so ",5" and "5," give null. The twenty-digit amount has more
    // digits than a double can hold, so it passes only if the text is never turned into one.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1 750,25", "1750.25"},
        {"275,3", "275.3"},
        {"0", "0"},
        {"-0", "0"},
        {"-12.50", "-12.50"},
        {"007,1", "7.1"},
        {"0,10", "0.10"},
        {"1250.40", "1250.40"},
        {"", "null"},
        {"abc", "null"},
        {"1,2,3", "null"},
        {"1e5", "null"},
        {",5", "null"},
        {"5,", "null"},
        {"=1+1", "null"},
        {"12345678901234567890,01", "12345678901234567890.01"},
    };
    for (const auto& [text, json] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(JsonMoney(text), json);
    }
}

// The amount of a request, as the sender wrote it: the shortest decimal that reads back as the same
// number, two decimals at most.
TEST(WebJsonTest, AmountsOfRequestsKeepTheirDigits) {
    EXPECT_EQ(MoneyFromJson(50.25), "50,25");
    EXPECT_EQ(MoneyFromJson(0.1), "0,1");
    // A large amount must come out in plain digits, with neither an exponent nor a space between
    // thousands.
    EXPECT_EQ(MoneyFromJson(1e6), "1000000");
    EXPECT_EQ(MoneyFromJson(-3.5), "-3,5");
    // Both need three decimals. They are refused rather than rounded, so an amount is never
    // changed without the sender knowing.
    EXPECT_EQ(MoneyFromJson(1.005), std::nullopt);
    EXPECT_EQ(MoneyFromJson(0.125), std::nullopt);
}

TEST(WebJsonTest, TextsAreEscapedWhole) {
    // The angle brackets become escapes, so the text cannot open or close a tag if the JSON is
    // placed in a page. A JSON parser reads them back as the same characters.
    EXPECT_EQ(JsonString("<b>X</b>"), "\"\\u003cb\\u003eX\\u003c/b\\u003e\"");
    EXPECT_EQ(JsonString("x\n-- y\r\t\"\\"), "\"x\\n-- y\\r\\t\\\"\\\\\"");
    EXPECT_EQ(JsonString("=1+1"), "\"=1+1\"");
    EXPECT_EQ(JsonString("\x01\x1b[31m\x7f"), "\"\\u0001\\u001b[31m\\u007f\"");
    // C3 announces a two-byte character, but 28 cannot continue it. The lone byte becomes the
    // replacement character and the "(" after it is kept. U+2028 is a line separator and is
    // escaped, while the valid "é" stays as it is.
    EXPECT_EQ(JsonString("\xC3\x28 é \xE2\x80\xA8"), "\"\xEF\xBF\xBD( é \\u2028\"");
    for (const std::string& text : HostileTexts()) {
        EXPECT_EQ(JsonString(text).find_first_of("<>\n\x01\x1b"), std::string::npos) << text;
    }
}

TEST(WebJsonTest, DatesAreIso) {
    EXPECT_EQ(JsonDate("05/03/2019"), "\"2019-03-05\"");
    // Day and month need two digits each, in both directions.
    EXPECT_EQ(JsonDate("5/3/2019"), "null");
    EXPECT_EQ(JsonDate("<b>"), "null");
    EXPECT_EQ(FrenchDateFromIso("2024-05-01"), "01/05/2024");
    // Well formed, but February never has thirty days: the calendar is checked as well as the
    // pattern.
    EXPECT_EQ(FrenchDateFromIso("2024-02-30"), std::nullopt);
    EXPECT_EQ(FrenchDateFromIso("2024-5-1"), std::nullopt);
    EXPECT_EQ(FrenchDateFromIso("01/05/2024"), std::nullopt);
}

TEST(WebJsonTest, RepliesBecomeRowsAndObjects) {
    // The last ";" ends a field and does not open an empty one: four fields at two a row make two
    // rows.
    EXPECT_EQ(ReplyRows("a;b;c;d;", 2).size(), 2U);
    EXPECT_EQ(ReplyRows("", 2).size(), 0U);
    // The first reply has five fields for each client, the second has pairs of code and score.
    // Client 0002 has no pair and gets 0. The fcfa flag comes from the function given, called with
    // the country.
    EXPECT_EQ(ClientsJson("0001;<b>X</b>;1750;DOUALA;CAMEROUN;0002;GARE;0;PARIS;FRANCE", "0001;100;",
                          [](const std::string& Pays) { return Pays == "CAMEROUN"; }),
              "[{\"code\":\"0001\",\"societe\":\"\\u003cb\\u003eX\\u003c/b\\u003e\",\"dette\":1750,\"ville\":"
              "\"DOUALA\",\"pays\":\"CAMEROUN\",\"score\":100,\"fcfa\":true},{\"code\":\"0002\",\"societe\":"
              "\"GARE\","
              "\"dette\":0,\"ville\":\"PARIS\",\"pays\":\"FRANCE\",\"score\":0,\"fcfa\":false}]");
    // The invoice code at the head of the row is not passed on. The index and the amount become
    // numbers, without quotes.
    EXPECT_EQ(PaiementsJson("FA00001;1;20/04/2019;500,5;x\n=1+1;"),
              "[{\"index\":1,\"date\":\"2019-04-20\",\"montant\":500.5,\"note\":\"x\\n=1+1\"}]");
}

TEST(WebJsonTest, TheClientsCardAndJournalAreTextsWhole) {
    // Two separators in a row stand for an empty field, which must stay as an empty string or the
    // address after it would move into the wrong place.
    EXPECT_EQ(FicheJson("<img src=x onerror=alert(1)>;BP 1\n=1+1;DOUALA;CAMEROUN;+237;;a@b.cm", true),
              "{\"societe\":\"\\u003cimg src=x onerror=alert(1)\\u003e\",\"adresse\":\"BP 1\\n=1+1\","
              "\"ville\":\"DOUALA\",\"pays\":\"CAMEROUN\",\"telephone1\":\"+237\",\"telephone2\":\"\","
              "\"email\":\"a@b.cm\",\"fcfa\":true}");
    // An empty reply means no card, hence null, whereas an empty journal below is an empty list.
    EXPECT_EQ(FicheJson("", false), "null");
    EXPECT_EQ(JournalJson("18/12/2026 10:26:04.120;amina;SETNOTECLIENT;;sans note;note <b>\x1b</b>;"),
              "[{\"moment\":\"18/12/2026 10:26:04.120\",\"qui\":\"amina\",\"commande\":\"SETNOTECLIENT\","
              "\"facture\":\"\",\"avant\":\"sans note\",\"apres\":\"note "
              "\\u003cb\\u003e\\u001b\\u003c/b\\u003e\"}]");
    EXPECT_EQ(JournalJson(""), "[]");
}
