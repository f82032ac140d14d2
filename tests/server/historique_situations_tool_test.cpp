/*
 * Checks the month-by-month total of what clients owe, printed by default for the 60 months from
 * 01/2015 to 12/2019. Expected output is described as changes of the total, each holding from its
 * month on, and expanded into full lines to compare with the captured ones. The cases cover
 * rounding, dates outside the table or unreadable, and sums too large for 32 bits. Runs over other
 * month ranges are then compared with the default run, and the reader of a month given as text is
 * tested alone.
 */
#include "tools/historique_situations.h"

#include <limits>

#include "reports/report_columns.h"
#include "server/tool_fixture.h"

namespace {

constexpr int Int32Max = std::numeric_limits<int32_t>::max();

// The cell of a month of the table.
constexpr int Month(int Year, int MonthOfYear) {
    // Counts from 0 for 01/2015 to 59 for 12/2019; 03/2016 gives 1 * 12 + 3 - 1 = 14. Months
    // outside those years give a cell outside the table.
    return (Year - 2015) * 12 + MonthOfYear - 1;
}

// The 60 lines of a history whose amount changes by each delta from its month on.
std::vector<std::string> History(const std::vector<std::pair<int, int64_t>>& Deltas) {
    std::vector<std::string> lines;
    for (int cell = 0; cell < 60; ++cell) {
        // Each cell sums the deltas again from zero, in 64 bits because the total is then
        // multiplied by 100 to get cents. With 1000 from cell 14 and -400 from cell 16, cells 0 to
        // 13 read 0, cells 14 and 15 read 1000 and the rest 600.
        int64_t total = 0;
        for (const auto& [from, delta] : Deltas) {
            total += cell >= from ? delta : 0;
        }
        lines.push_back(std::to_string(2015 + cell / 12) + " " + std::to_string(cell % 12 + 1) + " " +
                        EurosText(TMoney::FromCents(total * 100)));
    }
    return lines;
}

class HistoriqueSituationsTest : public TToolFixture {
protected:
    std::vector<std::string> Run(const std::vector<TFactureData>& Factures) {
        LoadLedger({{"0123", Factures}});
        // Some tests call Run several times; clearing keeps the result to the lines of the latest
        // run.
        fLines.clear();
        THistoriqueSituations(*fStore, Output()).Run();
        return fLines;
    }
};

} // namespace

TEST_F(HistoriqueSituationsTest, InvoicesAddAndPaymentsSubtractFromTheirMonthOn) {
    const auto lines = Run({{"FA10001", "partiel", "15/03/2016", "1000", {{"1", "10/05/2016", "400"}}}});
    EXPECT_EQ(lines, History({{Month(2016, 3), 1000}, {Month(2016, 5), -400}}));
    // The amount as the statements write it.
    EXPECT_EQ(lines.at(Month(2016, 3)), "2016 3 1 000,00");
    EXPECT_EQ(lines.at(Month(2016, 5)), "2016 5 600,00");
    EXPECT_EQ(fConsole.ProgressBar3.Max, 1);
    EXPECT_EQ(fConsole.ProgressBar3.Position, 1);
}

TEST_F(HistoriqueSituationsTest, AmountsDatesAndTheEndsOfTheTable) {
    // Amounts are rounded to whole euros one by one, a half going to the even neighbour: 2,5
    // counts 2 and 3.5 counts 4, so the total is 6 from the second month. Past 32 bits the total
    // stops at 2147483647 instead of wrapping, which is why the second delta of that case is only
    // the room left, 147483647. In the last case the first amount is already cut to that limit, so
    // the invoice of -1 brings the total to 2147483646.
    const struct {
        const char* name;
        std::vector<TFactureData> factures;
        std::vector<std::pair<int, int64_t>> deltas;
    } cases[] = {
        {"empty ledger", {}, {}},
        {"99.4 counts 99", {{"FA10001", "due", "01/01/2015", "99.4"}}, {{0, 99}}},
        {"99,6 counts 100", {{"FA10001", "due", "01/01/2015", "99,6"}}, {{0, 100}}},
        {"halves to even",
         {{"FA10001", "due", "01/01/2015", "2,5"}, {"FA10002", "due", "01/02/2015", "3.5"}},
         {{0, 2}, {1, 4}}},
        {"any status counts", {{"FA10001", "paye", "31/12/2019", "10"}}, {{Month(2019, 12), 10}}},
        // Owed before the table, owed at the end of each of its months.
        {"invoice and payment before the table count from its first month",
         {{"FA10001", "partiel", "15/06/2010", "1000", {{"1", "31/12/2014", "400"}}}},
         {{0, 600}}},
        {"payment in 2014 counts from the first month",
         {{"FA10001", "partiel", "01/01/2015", "1000", {{"1", "31/12/2014", "400"}}}},
         {{0, 1000}, {0, -400}}},
        {"payment in 2018 from 2018 on",
         {{"FA10001", "partiel", "01/06/2017", "1000", {{"1", "02/01/2018", "400"}}}},
         {{Month(2017, 6), 1000}, {Month(2018, 1), -400}}},
        {"invoice in 2020 not counted, its 2019 payment is",
         {{"FA10001", "partiel", "05/01/2020", "1000", {{"1", "20/06/2019", "300"}}}},
         {{Month(2019, 6), -300}}},
        {"unreadable dates count nowhere",
         {{"FA10001", "partiel", "31/02/2016", "1000", {{"1", "hier", "300"}}}},
         {}},
        {"a sum beyond 32 bits stops at the end of the range",
         {{"FA10001", "due", "01/01/2015", "2000000000"}, {"FA10002", "due", "01/01/2016", "2000000000"}},
         {{0, 2000000000}, {Month(2016, 1), Int32Max - 2000000000}}},
        {"an amount beyond 32 bits is taken at the end of the range",
         {{"FA10001", "due", "01/01/2015", "5000000000000"}, {"FA10002", "due", "01/01/2016", "-1"}},
         {{0, Int32Max}, {Month(2016, 1), -1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.factures), History(c.deltas));
    }
}

// A month's line depends on everything dated up to its end, never on the range printed: each range
// gives, month by month, the default run's line for the months they share.
TEST_F(HistoriqueSituationsTest, AnyRangeGivesTheDefaultRunsLinesForItsMonths) {
    const std::string note = "&lt;b&gt;X&lt;/b&gt;\n=1+1";
    LoadLedger({{"0123",
                 {{"FA10001", "partiel", "15/03/2016", "1000", {{"1", "10/05/2016", "400", note}}, note},
                  {"FA10002", "partiel", "20/12/2012", "250,5", {{"1", "02/11/2019", "50", note}}},
                  {"FA10003", "partiel", "15/10/2019", "120", {{"1", "10/01/2020", "20"}}},
                  {"FA10004", "due", "28/02/2020", "7"},
                  {"FA10005", "partiel", "31/02/2018", "99", {{"1", "hier", "9"}}}},
                 note}});
    fLines.clear();
    THistoriqueSituations(*fStore, Output()).Run();
    // A copy, because fLines is cleared and filled again for each range below.
    const std::vector<std::string> whole = fLines;
    ASSERT_EQ(whole.size(), 60u);
    // 250,5 counts 250 (halves to even); the invoice of 31/02 and the payment of "hier" count nowhere.
    EXPECT_EQ(whole.at(Month(2019, 10)), "2019 10 970,00");
    // October holds 1000 - 400 + 250 + 120 = 970; the payment of 50 on 02/11/2019 brings November
    // to 920.
    EXPECT_EQ(whole.at(Month(2019, 11)), "2019 11 920,00");
    const TMonthRange ranges[] = {{{2019, 11}, {2020, 2}},
                                  {{2016, 4}, {2016, 6}},
                                  {{2010, 1}, {2015, 2}},
                                  {{2017, 7}, {2017, 7}},
                                  {{2015, 1}, {2019, 12}}};
    for (const TMonthRange& range : ranges) {
        SCOPED_TRACE(std::to_string(range.First.Month) + "/" + std::to_string(range.First.Year));
        fLines.clear();
        THistoriqueSituations(*fStore, Output(), range).Run();
        ASSERT_EQ(fLines.size(), static_cast<size_t>(range.Count()));
        for (int cell = 0; cell < range.Count(); ++cell) {
            const TMonth month = range.At(cell);
            // Only shared months can be compared: for one outside 2015 to 2019, Month() gives a
            // cell that whole.at() would throw on. The range from 01/2010 to 02/2015 thus has just
            // its last two lines checked.
            if (TMonth{2015, 1} <= month && month <= TMonth{2019, 12}) {
                EXPECT_EQ(fLines[static_cast<size_t>(cell)], whole.at(Month(month.Year, month.Month)));
            }
        }
    }
    // The totals are read from the object after Run: 920 for November and December, 900 once the
    // 20 of 10/01/2020 is paid, then 907 with the invoice of 28/02/2020.
    THistoriqueSituations history(*fStore, Output(), {.First = {2019, 11}, .Last = {2020, 2}});
    history.Run();
    // Not only what was dated from 11/2019 on, as the range once counted.
    EXPECT_EQ(history.DetteTotale(), (std::vector<int32_t>{920, 920, 900, 907}));
}

TEST(ReadMonthTest, OnlyATwoDigitMonthAndAFourDigitYear) {
    EXPECT_EQ(ReadMonth("02/2020"), (TMonth{2020, 2}));
    EXPECT_EQ(ReadMonth("12/1999"), (TMonth{1999, 12}));
    // Besides months outside 1 to 12, a missing digit, another separator and even a trailing space
    // are refused, so the whole text has to match.
    for (const char* text : {"13/2020", "00/2020", "2/2020", "02/20", "02-2020", "", "02/2020 "}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ReadMonth(text));
    }
}
