/*
 * Values are checked against the types that CheckType knows, each case pairing a text and a type
 * with the expected answer. Types that depend only on the form of the text are asked of the shared
 * SM. Types that look a value up need tables in ./Data/ of the working folder, so those tests use
 * a toolkit object of their own and first write the tables, copy the shipped ones or leave them
 * out. Captured messages show whether a false answer came from the value or from a table that
 * could not be read.
 */
#include "lstring_manager_unit.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "ldatabase_unit.h"
#include "support/captured_messages.h"

namespace {

struct TCheckCase {
    std::string Value;
    TTypesSimples Type;
    bool Expected;
};

// The toolkit is a parameter so that the same loop serves SM and an object with its own tables. A
// failing case is named by its text and by the number of its type in the enumeration.
void ExpectChecks(const TStringManager& Strings, const std::vector<TCheckCase>& Cases) {
    for (const auto& c : Cases) {
        SCOPED_TRACE("'" + c.Value + "' type " + std::to_string(c.Type));
        EXPECT_EQ(Strings.CheckType(c.Value, c.Type), c.Expected);
    }
}

// Reference tables written into ./Data/ of the test's working folder, and a toolkit object of the
// test's own, so that the tables it opens are those and are freed with it.
class ReferenceTypesTest : public testing::Test {
protected:
    // The fixture's members are built before SetUp runs, so fStrings exists before the files do.
    // This works because a table is opened by the first check that needs it, not when the toolkit
    // is created.
    void SetUp() override {
        std::filesystem::create_directory("Data");
        // The first line names the columns. Country checks look in Nom Pays, which is why the code
        // CM is refused as a name further down.
        WriteWholeFile("Data/Pays.db",
                       "Nom Pays;Code\nCAMEROUN;CM\nSENEGAL;SN\nCOTE D'IVOIRE;CI\nFRANCE;FR\n");
        // FRANCE is left out on purpose of the checks: it has to be a country in the table above
        // and yet not one with FCFA.
        WriteWholeFile("Data/PaysFCFA.db", "Nom Pays\nCAMEROUN\nSENEGAL\nCOTE D'IVOIRE\n");
        // One code of seven digits and one of thirteen, since both lengths are looked up in the
        // same table.
        WriteWholeFile("Data/Psychotropes.db", "Cip\n3124091\n3400931240964\n");
        WriteWholeFile("Data/Stupefiants.db", "Cip\n3015887\n");
    }

    TCapturedMessages fMessages;
    TStringManager fStrings;
};

} // namespace

// A client code is four digits once the blanks around it are gone, so 0042 passes while 42 and
// 00042 do not. For an empty text the ending of the type decides: the OrEmpty types accept it and
// the NotEmpty types refuse it, even where they otherwise ask for something that is not a code.
// Zero counts as both positive and negative unless the type says strictly.
TEST(CheckType, PatternTypes) {
    // Leading zeros separate the number types: 007 is not an integer, but 0123 is a series of
    // digits, and 00 is not accepted as zero. Reals take a comma or a point. The types that deny a
    // property also accept what is no number at all, so abc passes tsRealNotBetterThanOne and
    // tsNegativeRealOrNotReal. A date needs two digits for the day and the month, and comptant is
    // matched with its case.
    ExpectChecks(SM, {
                         {"0042", tsClientCode, true},
                         {" 0042 ", tsClientCode, true},
                         {"42", tsClientCode, false},
                         {"00042", tsClientCode, false},
                         {"00a2", tsClientCode, false},
                         {"42", tsNotClientCodeNotEmpty, true},
                         {"", tsNotClientCodeNotEmpty, false},
                         {"", tsClientCodeOrEmpty, true},
                         {"", tsIntegerOrEmpty, true},
                         {"   ", tsEmpty, true},
                         {" x ", tsNotEmpty, true},
                         {"", tsUndefined, false},
                         {"", tsDefault, true},
                         {"", tsString, true},
                         {"-7", tsInteger, true},
                         {"007", tsNotInteger, true},
                         {"", tsNotIntegerNotEmpty, false},
                         {"a", tsNotIntegerNotEmpty, true},
                         {"0", tsNegativeInteger, true},
                         {"0", tsPositiveInteger, true},
                         {"-3", tsPositiveInteger, false},
                         {"0", tsStrictlyPositiveInteger, false},
                         {"1", tsStrictlyPositiveInteger, true},
                         {"", tsNegativeIntegerOrEmpty, true},
                         // Beyond 32 bits the sign still decides.
                         {"99999999999", tsPositiveInteger, true},
                         {"-99999999999", tsNegativeInteger, true},
                         {"0123", tsIntegerSerie, true},
                         {"0,5", tsReal, true},
                         {"0,0", tsPositiveReal, true},
                         {"-0,5", tsPositiveReal, false},
                         {"", tsPositiveRealOrEmpty, true},
                         {"0.1", tsStrictlyPositiveReal, true},
                         {"0", tsStrictlyPositiveReal, false},
                         {"1", tsRealBetterThanOne, true},
                         {"0,99", tsRealBetterThanOne, false},
                         {"abc", tsRealNotBetterThanOne, true},
                         {"0", tsNegativeReal, true},
                         {"0", tsStrictlyNegativeReal, false},
                         {"-1.5", tsStrictlyNegativeReal, true},
                         {"abc", tsNegativeRealOrNotReal, true},
                         {"1", tsNegativeRealOrNotReal, false},
                         {"0", tsZeroOrEmpty, true},
                         {"00", tsZeroOrEmpty, false},
                         {" 0 ", tsNotZero, false},
                         {"true", tsBoolean, true},
                         {"", tsPhoneNumberOrEmpty, true},
                         {"+237 22 33 44", tsPhoneNumberOrEmpty, true},
                         {"", tsNotPhoneNumberNotEmpty, false},
                         {"a@bc.fr", tsEmailOrEmpty, true},
                         {"a@b", tsNotEmailNotEmpty, true},
                         {"01/02/2020", tsDate, true},
                         {"1/2/2020", tsNotDate, true},
                         {"comptant", tsEcheance, true},
                         {"Comptant", tsEcheance, false},
                     });
}

TEST(CheckType, AmountTypes) {
    // A price must be above zero and have at most two decimals after a comma; the point that other
    // real types take is refused here. tsPseudoReal also lets the text stop right after the comma,
    // as in 12, but still wants a digit before it and no leading zeros.
    ExpectChecks(SM, {
                         {"12,50", tsPrixCorrect, true},
                         {"12,5", tsPrixCorrect, true},
                         {"12", tsPrixCorrect, true},
                         {"12,505", tsPrixCorrect, false},
                         {"12.50", tsPrixCorrect, false},
                         {"0", tsPrixCorrect, false},
                         {"-1,00", tsPrixCorrect, false},
                         {"", tsPrixCorrect, false},
                         {"12,", tsPseudoReal, true},
                         {"-3,", tsPseudoReal, true},
                         {"12", tsPseudoReal, true},
                         {"12.", tsPseudoReal, false},
                         {"007,", tsPseudoReal, false},
                         {",", tsPseudoReal, false},
                         {"", tsPseudoRealOrEmpty, true},
                     });
}

// The FA types differ in the digits they allow. FA12345 is a tsFactureNumber and FA012345 is not,
// though tsFactureAllTypesNumber takes it; FA01234, five digits starting with zero, fits none of
// them. An empty text again follows the ending of the type's name.
TEST(CheckType, DocumentNumbersNamesAndCodes) {
    // The seventh digit of a short CIP code is a check digit: the first six are weighted 2 to 7
    // and summed, and the remainder by 11 must match. For 1234562 that is 2+6+12+20+30+42 = 112,
    // remainder 2, so 1234563 is refused. Validity alone does not make a tsPara: 3124091 is a good
    // code too, but is not one. A designation has 1 to 53 characters, no lower case and no double
    // space.
    ExpectChecks(SM, {
                         {"FA12345", tsFactureNumber, true},
                         {"FA012345", tsFactureNumber, false},
                         {"FA012345", tsFactureAllTypesNumber, true},
                         {"FA123456", tsFactureFANumberOrFactureScissionNumber, true},
                         {"FA01234", tsNotFactureNumberAtAllOrEmpty, true},
                         {"FA12345", tsNotFactureNumberAtAllOrEmpty, false},
                         {"", tsNotFactureNumberAtAllOrEmpty, true},
                         {"", tsNotFactureNumberNotEmpty, false},
                         {"DE1234", tsDevisNumber, true},
                         {"DE012345", tsDevisDENumber, true},
                         {"AV12", tsNotAvoirNumberNotEmpty, true},
                         {"PHARMACIE DU LAC", tsSocieteName, true},
                         {"Pharmacie", tsNotSocieteNameNotEmpty, true},
                         {"DUPONT", tsContactName, true},
                         {"", tsNotContactNameOrEmpty, true},
                         {"", tsIdCeeOrEmpty, true},
                         {"FR12345678901", tsIdCee, true},
                         {"", tsNotIdCeeNotEmpty, false},
                         {"1234562", tsCip, true},
                         {"1234563", tsNotCip, true},
                         {"", tsNotCipNotEmpty, false},
                         {"1234562", tsPara, true},
                         {"3124091", tsPara, false},
                         {"1234567890123", tsBarCode, true},
                         {"123456789012", tsBarCode, false},
                         {"DOLIPRANE 500MG", tsDesignationCorrecte, true},
                         {"PARACETAMOL (500) 10%/+*", tsDesignationCorrecte, true},
                         {"A  B", tsDesignationCorrecte, false},
                         {"abc", tsDesignationCorrecte, false},
                         {"", tsDesignationCorrecte, false},
                         {std::string(53, 'A'), tsDesignationCorrecte, true},
                         {std::string(54, 'A'), tsDesignationCorrecte, false},
                     });
    // Follows the same four-digit rule as tsClientCode above.
    EXPECT_TRUE(SM.IsAClientNumber("0123"));
    EXPECT_FALSE(SM.IsAClientNumber("123"));
}

TEST(CheckType, TheColourTypeIsNotImplementedAndSaysSo) {
    TCapturedMessages messages;
    // The answer is the same false that an unfit value gets, so only the message tells the caller
    // that nothing was examined.
    EXPECT_FALSE(SM.CheckType("x", tsSpecificColorByExternalFunction));
    EXPECT_EQ(messages.Lines(),
              std::vector<std::string>{"TMyStringGrid.CheckType: Analyse de ce type pas encore implémentée"});
}

// The value is upper-cased and trimmed, then compared whole; it is never read as an expression.
TEST_F(ReferenceTypesTest, CountriesAreKnownWholeNamesWhateverTheirCase) {
    // CAMER is only the start of a name and the pipe joins two, so neither equals a whole entry.
    // Allemagne counts as no country merely because this test's table does not list it.
    ExpectChecks(fStrings, {
                               {"Cameroun", tsCountryName, true},
                               {" SENEGAL ", tsCountryName, true},
                               {"cote d'ivoire", tsCountryName, true},
                               {"CAMER", tsCountryName, false},
                               {"CAMEROUN|SENEGAL", tsCountryName, false},
                               {".*", tsCountryName, false},
                               {"C.MEROUN", tsCountryName, false},
                               {"^CAMEROUN$", tsCountryName, false},
                               {"CM", tsCountryName, false},
                               {"", tsCountryName, false},
                               {"", tsCountryNameOrEmpty, true},
                               {"Allemagne", tsNotCountryNameNotEmpty, true},
                               {"", tsNotCountryNameNotEmpty, false},
                               {"Allemagne", tsNotCountryName, true},
                               {"senegal", tsPaysWithFCFA, true},
                               {"FRANCE", tsPaysWithFCFA, false},
                           });
    EXPECT_TRUE(fStrings.IsAPaysWithFCFA("Cameroun"));
    EXPECT_FALSE(fStrings.IsAPaysWithFCFA("France"));
    // A name that is not found is an ordinary answer and is not reported; messages come only when
    // the table itself fails.
    EXPECT_TRUE(fMessages.Lines().empty());
}

TEST_F(ReferenceTypesTest, RegulatedMedicines) {
    // tsCipNotPsy wants a valid code that is absent from the psychotropes table, and tsNotCipOrPsy
    // is its opposite: abc passes because it is no code, 3124091 because it is listed. The
    // NotEmpty form differs only in refusing an empty text. The two medicine tables are separate,
    // so 3124091 is no tsStupefiant.
    ExpectChecks(fStrings, {
                               {"3124091", tsPsychotrope, true},
                               {"3400931240964", tsPsychotrope, true},
                               {"1234562", tsPsychotrope, false},
                               {"3124091", tsCipNotPsy, false},
                               {"1234562", tsCipNotPsy, true},
                               {"3124091", tsNotCipOrPsy, true},
                               {"1234562", tsNotCipOrPsy, false},
                               {"abc", tsNotCipOrPsy, true},
                               {"3015887", tsStupefiant, true},
                               {"3124091", tsStupefiant, false},
                               {"", tsStupefiantOrEmpty, true},
                               {"abc", tsNotCipNotEmptyOrPsy, true},
                               {"", tsNotCipNotEmptyOrPsy, false},
                               {"1234562", tsNotCipNotEmptyOrPsy, false},
                               {"3124091", tsNotCipNotEmptyOrPsy, true},
                           });
}

// A table that fails to open is opened once; the empty table answers every later check.
TEST(ReferenceTypes, MissingTableMakesItsTypesFalse) {
    TCapturedMessages messages;
    // Uses no fixture and needs a working folder without Data/Pays.db; a table left there by
    // another test would change the result.
    const TStringManager strings;
    EXPECT_FALSE(strings.CheckType("CAMEROUN", tsCountryName));
    // The negative type simply reverses the lookup, so without a table any name passes as not
    // being a country.
    EXPECT_TRUE(strings.CheckType("CAMEROUN", tsNotCountryName));
    // Two checks give three messages: one for the failed opening, then one per check for the
    // column that the empty table lacks.
    EXPECT_EQ(
        messages.Shown(),
        (std::vector<std::string>{"Error:LDatabase_Unit:TMyDatabase.Create : bad filename ./Data/Pays.db",
                                  "Error:TMyDatabase.GetFieldPos:impossible de trouver le champ Nom Pays",
                                  "Error:TMyDatabase.GetFieldPos:impossible de trouver le champ Nom Pays"}));
}

// The tables shipped in Data/: every FCFA country is a country, the names the client base writes
// are known, and every sample code is a valid code of its kind.
TEST(ReferenceTypes, ShippedTables) {
    TCapturedMessages messages;
    // The toolkit opens its tables relative to the working folder, hence the copy, made before any
    // check. No overwrite option is given, so the copy throws if one of the files is already
    // there.
    std::filesystem::copy(std::filesystem::path(KESTRUNE_SOURCE_DIR) / "Data", "Data",
                          std::filesystem::copy_options::recursive);
    const TStringManager strings;
    const TMyDatabase fcfa("./Data/PaysFCFA.db");
    // The exact count also keeps the loop from passing on an empty table. It has to be changed
    // whenever a country is added to or removed from the file.
    ASSERT_EQ(fcfa.DataCountWithDeleted(), 14);
    for (int row = 0; row < fcfa.DataCountWithDeleted(); ++row) {
        SCOPED_TRACE(fcfa.DBGetString(0, row));
        EXPECT_TRUE(strings.CheckType(fcfa.DBGetString(0, row), tsCountryName));
        EXPECT_TRUE(strings.IsAPaysWithFCFA(fcfa.DBGetString(0, row)));
    }
    for (const std::string name : {"CAMEROUN", "COTE D'IVOIRE", "REPUBLIQUE CENTRAFRICAINE", "GUINEE-BISSAU",
                                   "GUINEE EQUATORIALE", "BURKINA FASO", "FRANCE"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(strings.CheckType(name, tsCountryName));
    }
    EXPECT_FALSE(strings.IsAPaysWithFCFA("FRANCE"));
    // Each file is paired with the type that looks its codes up, so the loop reads the rows
    // directly and asks the toolkit about the same rows.
    const std::pair<std::string, TTypesSimples> medicines[] = {{"./Data/Psychotropes.db", tsPsychotrope},
                                                               {"./Data/Stupefiants.db", tsStupefiant}};
    for (const auto& [file, type] : medicines) {
        const TMyDatabase table(file);
        // An empty table would let the loop below succeed without checking a single code.
        ASSERT_GT(table.DataCountWithDeleted(), 0);
        for (int row = 0; row < table.DataCountWithDeleted(); ++row) {
            SCOPED_TRACE(file + " " + table.DBGetString(0, row));
            EXPECT_TRUE(strings.CheckType(table.DBGetString(0, row), tsCip));
            EXPECT_TRUE(strings.CheckType(table.DBGetString(0, row), type));
        }
    }
    // A table that cannot be opened or lacks its column reports an error, so silence shows that
    // the files used here were all read.
    EXPECT_TRUE(messages.Lines().empty());
}
