/*
 * Runs TMyDatabase on small semicolon-separated tables whose first line names the columns. Most
 * tests pass a text to Load, run Query on a named column, and compare what Found reads for the
 * resulting rows. Those rows come in index order, not file order, so expected lists are sorted by
 * value except in the similarity test. Captured messages count as part of the result: several
 * tests require silence, the misuse tests require the exact texts in call order.
 */
#include "ldatabase_unit.h"

#include <gtest/gtest.h>

#include "support/captured_messages.h"

namespace {

// A table written in the test's own working folder and read back.
class DatabaseTest : public testing::Test {
protected:
    // The reference points into fDatabase, so it stays valid only until the next Load replaces the
    // table or the fixture ends.
    TMyDatabase& Load(const std::string& Content) {
        WriteWholeFile("table.db", Content);
        fDatabase = std::make_unique<TMyDatabase>("table.db");
        return *fDatabase;
    }

    // The values of one column for the rows of the last query, in result order.
    std::vector<std::string> Found(int Field) const {
        std::vector<std::string> values;
        for (int row : fDatabase->QueryResults()) {
            values.push_back(fDatabase->DBGetString(Field, row));
        }
        return values;
    }

    // Declared before fDatabase, so it is destroyed after it and captures for the whole life of
    // the table.
    TCapturedMessages fMessages;
    std::unique_ptr<TMyDatabase> fDatabase;
};

using TValues = std::vector<std::string>;

// Column 0 is Nom Pays and column 1 is Code; the header is not counted, so CAMEROUN is row 0 and
// SENEGAL row 1.
const std::string Countries = "Nom Pays;Code\r\nCAMEROUN;CM\r\nSENEGAL;SN\r\n";

} // namespace

TEST_F(DatabaseTest, PrefixQueryFindsWhatExactQueryDoesNot) {
    TMyDatabase& db = Load(Countries);
    EXPECT_EQ(db.FileName(), "table.db");
    db.Query("Nom Pays", "SEN", qmBeginsBy);
    EXPECT_EQ(Found(1), TValues{"SN"});
    db.Query("Nom Pays", "SEN", qmExact);
    EXPECT_EQ(db.QueryGetResultCount(), 0);
    db.Query("Nom Pays", "SENEGAL", qmExact);
    EXPECT_EQ(Found(1), TValues{"SN"});
    // The column searched and the column read are independent: here Code selects the row and
    // column 0 is read from it.
    db.Query("Code", "CM", qmExact);
    EXPECT_EQ(Found(0), TValues{"CAMEROUN"});
    EXPECT_TRUE(fMessages.Lines().empty());
}

// A prefix match goes both ways (SE begins SEN), and the run of matches is widened on both sides of
// the position the binary search lands on.
TEST_F(DatabaseTest, PrefixMatchesAreWidenedAroundTheFirstOneFound) {
    // In index order this is ALGERIE, BENIN, SE, SEN, SENEGAL, SENS, SERBIE, SUEDE. For SEN the
    // matches are positions 2 to 5; SERBIE ends the run because neither text begins the other.
    TMyDatabase& db = Load("V\nSUEDE\nSENEGAL\nALGERIE\nSE\nSERBIE\nSEN\nBENIN\nSENS\n");
    db.Query("V", "SEN", qmBeginsBy);
    EXPECT_EQ(Found(0), (TValues{"SE", "SEN", "SENEGAL", "SENS"}));
    db.Query("V", "SEN", qmExact);
    EXPECT_EQ(Found(0), TValues{"SEN"});
    db.Query("V", "Z", qmBeginsBy);
    EXPECT_EQ(db.QueryGetResultCount(), 0);
    // The only match is the first index position, so widening to the left has to stop at the start
    // of the index.
    db.Query("V", "A", qmBeginsBy);
    EXPECT_EQ(Found(0), TValues{"ALGERIE"});
}

TEST_F(DatabaseTest, RowsKeepBlankLinesMissingValuesAndLineBreaks) {
    // Row 0 is the blank line, row 1 lacks its second value, row 2 has a third value with no
    // column to hold it, and row 3 contains a backslash and an n, which are read back as CR LF.
    // The last line counts although no line end closes it.
    TMyDatabase& db = Load("A;B\n\nx\nx;y;z\na\\nb;2");
    ASSERT_EQ(db.DataFieldCount(), 2);
    ASSERT_EQ(db.DataCountWithDeleted(), 4);
    const TValues expected[] = {{"", ""}, {"x", ""}, {"x", "y"}, {"a\r\nb", "2"}};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ((TValues{db.DBGetString(0, row), db.DBGetString(1, row)}), expected[row]);
        EXPECT_FALSE(db.IsDeleted(row));
    }
    EXPECT_TRUE(fMessages.Lines().empty());
}

// Numbers sort as numbers in the index, and a changed value is found once the index is rebuilt.
TEST_F(DatabaseTest, IndexOrdersByValueKindAndFollowsChanges) {
    // As text the order would be 10, 100, 9, abc. The expression "." matches each of these values,
    // so the result shows the whole index: numbers by size, then the text.
    TMyDatabase& db = Load("N\n10\n9\nabc\n100\n");
    db.Query("N", ".", qmRegExp);
    EXPECT_EQ(Found(0), (TValues{"9", "10", "100", "abc"}));
    // Row 1 held 9, the smallest value. Under the old order it would still stand before 10, where
    // a search for 1000 does not belong.
    db.SetData(0, 1, "1000");
    db.Query("N", "1000", qmExact);
    EXPECT_EQ(db.QueryResults(), std::vector<int>{1});
}

TEST_F(DatabaseTest, ExpressionModesUseTheTextAsAnExpression) {
    TMyDatabase& db = Load("Nom Pays\nSENEGAL\nCAMEROUN\nCONGO\n");
    // For qmRegExp and qmContains the text is the expression and is looked for in the values: E.E
    // finds the ENE of SENEGAL, and ^ still anchors, so ^AM misses CAMEROUN. qmIsContained turns
    // this round and looks for each value in the text, so SENEGA is too short to hold SENEGAL.
    const struct {
        std::string Text;
        TQueryMode Mode;
        TValues Expected;
    } cases[] = {
        {"^C", qmRegExp, {"CAMEROUN", "CONGO"}},
        {"^(SENEGAL|CONGO)$", qmRegExp, {"CONGO", "SENEGAL"}},
        {"NG", qmRegExp, {"CONGO"}},
        {"NG", qmContains, {"CONGO"}},
        {"E.E", qmContains, {"SENEGAL"}},
        {"^AM", qmContains, {}},
        {"DU CAMEROUN ET DU CONGO", qmIsContained, {"CAMEROUN", "CONGO"}},
        {"SENEGA", qmIsContained, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        db.Query("Nom Pays", c.Text, c.Mode);
        EXPECT_EQ(Found(0), c.Expected);
    }
    EXPECT_TRUE(fMessages.Lines().empty());
}

// A value written with \n holds a real line break; the expression queries read it as a character.
TEST_F(DatabaseTest, ExpressionModesSeeLineBreaksAsCharacters) {
    TMyDatabase& db = Load("Adresse\nRUE DU PORT\\nDOUALA\nPLACE\n");
    // DOUALA stands after the break, so a search that stopped at the line end would miss it. In
    // ^RUE.*DOUALA$ the dot has to match both CR and LF.
    const struct {
        std::string Text;
        TQueryMode Mode;
        TValues Expected;
    } cases[] = {
        {"PORT", qmContains, {"RUE DU PORT\r\nDOUALA"}},
        {"DOUALA", qmContains, {"RUE DU PORT\r\nDOUALA"}},
        {"^RUE.*DOUALA$", qmRegExp, {"RUE DU PORT\r\nDOUALA"}},
        {"A LA RUE DU PORT\r\nDOUALA, PLACE", qmIsContained, {"PLACE", "RUE DU PORT\r\nDOUALA"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        db.Query("Adresse", c.Text, c.Mode);
        EXPECT_EQ(Found(0), c.Expected);
    }
    EXPECT_TRUE(fMessages.Lines().empty());
}

TEST_F(DatabaseTest, AFaultyExpressionFindsNothing) {
    TMyDatabase& db = Load(Countries);
    db.Query("Nom Pays", "(SEN", qmRegExp);
    EXPECT_EQ(db.QueryGetResultCount(), 0);
    // An ASSERT, because the next line reads element 1 and must not run on a shorter list.
    ASSERT_EQ(fMessages.Lines().size(), 2u);
    // Searching backwards from position 0 can only match at the start, so this tests the beginning
    // of the message and leaves open the reason that follows it.
    EXPECT_EQ(fMessages.Lines()[1].rfind("TMyDatabase.Query : (SEN is not a valid expression : ", 0), 0u);
}

// Every row comes back by decreasing likeness; among equal scores the later index position first.
TEST_F(DatabaseTest, SimilarityListsEveryRowByDecreasingScore) {
    // The index order is SEN, SENEGAL, SERBIE, X1, X2. X1 and X2 are equally unlike SEN, so X2,
    // the later one, comes first.
    TMyDatabase& db = Load("V\nX1\nSENEGAL\nX2\nSEN\nSERBIE\n");
    db.Query("V", "SEN", qmSimilarity);
    EXPECT_EQ(Found(0), (TValues{"SEN", "SENEGAL", "SERBIE", "X2", "X1"}));
}

TEST_F(DatabaseTest, MissingFileGivesAnEmptyTableThatFindsNothing) {
    // Built directly because Load would write the file first. fDatabase stays null here, so Found
    // must not be called.
    TMyDatabase db("./Data/none.db");
    EXPECT_EQ(db.DataFieldCount(), 0);
    EXPECT_EQ(db.DataCountWithDeleted(), 0);
    db.Query("Nom Pays", "SEN", qmBeginsBy);
    EXPECT_EQ(db.QueryGetResultCount(), 0);
    EXPECT_FALSE(db.IsDeleted(0));
    EXPECT_EQ(fMessages.Shown(),
              (std::vector<std::string>{
                  "Error:LDatabase_Unit:TMyDatabase.Create : bad filename ./Data/none.db",
                  "Error:TMyDatabase.GetFieldPos:impossible de trouver le champ Nom Pays",
                  "Error:TMyDatabase.IsDeleted:trying to acces a non assigned dynamic array"}));
}

// With two columns and two rows, 2 is the first invalid number on either axis. Each of the seven
// faulty calls leaves one message, and reading goes on with an empty or false answer.
TEST_F(DatabaseTest, MisuseIsReportedAndAnsweredEmpty) {
    TMyDatabase& db = Load(Countries);
    db.Query("Pays", "SEN", qmBeginsBy);
    EXPECT_EQ(db.QueryGetResultCount(), 0);
    EXPECT_EQ(db.DBGetString(2, 0), "");
    EXPECT_EQ(db.DBGetString(0, 2), "");
    EXPECT_EQ(db.DBGetString(0, -1), "");
    EXPECT_FALSE(db.IsDeleted(2));
    db.SetData(0, 2, "x");
    db.SetData(-1, 0, "x");
    EXPECT_EQ(fMessages.Shown(),
              (std::vector<std::string>{
                  "Error:TMyDatabase.GetFieldPos:impossible de trouver le champ Pays",
                  "Error:TMyDatabase.DBGetString: champ hors limites 2",
                  "Error:TMyDatabase.DBGetString: index hors limites  2",
                  "Error:TMyDatabase.DBGetString: index hors limites  -1",
                  "Error:TMyDatabase.IsDeleted:Index 2 en dehors des limites du dynamic array",
                  "Error:TMyDatabase.SetData: Bad Field / pos :  0 2",
                  "Error:TMyDatabase.SetData: Bad Field / pos :  -1 0"}));
    // The refused SetData calls left the neighbouring row as it was.
    EXPECT_EQ(db.DBGetString(0, 1), "SENEGAL");
}

// The search range runs from 0 to the row count less one, so with no rows it is 0 to -1, which is
// reported instead of searched. An exact query takes this path too.
TEST_F(DatabaseTest, PrefixQueryOnATableWithoutRowsReportsTheEmptyRange) {
    TMyDatabase& db = Load("Nom Pays\n");
    db.Query("Nom Pays", "SEN", qmExact);
    EXPECT_EQ(db.QueryGetResultCount(), 0);
    EXPECT_EQ(fMessages.Shown(),
              std::vector<std::string>{
                  "Error:TMyDatabase.DichotomicFindFirst:Paire Start / Finish non valide : 0,-1"});
}
