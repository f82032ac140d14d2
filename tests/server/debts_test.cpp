/*
 * Checks the debt arithmetic: what is left on an invoice, what a client owes in total, the score
 * drawn from both age and debt, and the rounded text of a debt. Apart from the last, the tests
 * load a small ledger and question fDebts directly, without going through a request.
 */
#include "server/server_fixture.h"
#include "support/money.h"

namespace {

class DebtsTest : public TServerFixture {};

} // namespace

TEST_F(DebtsTest, RemainingAmountsFollowThePayments) {
    LoadLedger({{"0123",
                 {{"FA10001",
                   "paye",
                   "01/01/2021",
                   "100",
                   {{"1", "", "33,33", ""}, {"2", "", "33.33", ""}, {"3", "", "33,34", ""}}},
                  {"FA10002", "surpaye", "01/01/2021", "100", {{"1", "", "40", ""}, {"2", "", "70", ""}}},
                  {"FA10003", "partiel", "01/01/2021", "50,5", {{"1", "", "20", ""}, {"2", "", "x", ""}}},
                  {"FA10004", "due", "01/01/2021", "12.349", {}}}}});
    const struct {
        const char* facture;
        const char* reste;
    } cases[] = {
        {"FA10001", "0"}, {"FA10002", "-10"}, {"FA10003", "30.5"}, {"FA10004", "12.349"}, {"FA99999", "0"}};
    // An unreadable payment counts as nothing, so FA10003 keeps 50.5 - 20 = 30.5, and an unknown
    // invoice owes 0. Nothing is rounded at this level; the client's total below is 0 - 10 + 30.5
    // + 12.349 = 32.849, cut to 32.84.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.facture);
        EXPECT_EQ(fDebts->ResteDuSurFacture(c.facture), Euros(c.reste));
    }
    // The overpayment lowers the debt; the total is truncated to the cent.
    EXPECT_EQ(fDebts->DetteClient("0123"), Euros("32.84"));
    EXPECT_EQ(fDebts->DetteClient("9999"), TMoney());
}

TEST_F(DebtsTest, TruncationToTheCentKeepsTheSign) {
    LoadLedger({{"0001", {{"FA10001", "due", "01/01/2021", "12.349", {}}}},
                {"0002", {{"FA10002", "surpaye", "01/01/2021", "100", {{"1", "", "103.257", ""}}}}}});
    EXPECT_EQ(fDebts->DetteClient("0001"), Euros("12.34"));
    // 100 - 103.257 = -3.257 is cut toward zero; rounding down would give -3.26.
    EXPECT_EQ(fDebts->DetteClient("0002"), Euros("-3.25"));
}

TEST_F(DebtsTest, ScoresUseStrictThresholds) {
    const struct {
        const char* name;
        std::vector<TFactureData> factures;
        int score;
    } cases[] = {
        {"31 days, due", {{"FA10001", "due", DaysAgo(31), "500", {}}}, 100},
        {"10 days, due", {{"FA10001", "due", DaysAgo(10), "500", {}}}, 50},
        {"old but paye", {{"FA10001", "paye", DaysAgo(300), "500", {}}}, 1},
        {"nothing owed", {{"FA10001", "partiel", DaysAgo(10), "500", {{"1", "", "500", ""}}}}, 1},
        {"old, fully paid, not marked",
         {{"FA10001", "partiel", DaysAgo(40), "500", {{"1", "", "500", ""}}}},
         100},
        {"unreadable date still owes", {{"FA10001", "due", "31/02/2021", "500", {}}}, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadLedger({{"0123", c.factures}});
        EXPECT_EQ(fDebts->ScoreClientStrict("0123"), c.score);
    }
}

TEST_F(DebtsTest, OverdueFromJustAfterMidnightOfTheThirtiethDay) {
    LoadLedger({{"0123", {{"FA10001", "due", "01/05/2021", "500", {}}}}});
    // Midnight on 31 May is exactly thirty days after 1 May, which is not yet overdue; one second
    // more is. The ledger is not reloaded, so the score has to follow the clock at each call.
    SetNow(EncodeDate(2021, 5, 31));
    EXPECT_EQ(fDebts->ScoreClientStrict("0123"), 50);
    SetNow(EncodeDateTime(2021, 5, 31, 0, 0, 1));
    EXPECT_EQ(fDebts->ScoreClientStrict("0123"), 100);
}

TEST(RoundedDebtText, HalvesGoToTheEvenNeighbour) {
    // This is the telling case, since rounding halves up would give 5; 5.5 becomes 6 either way.
    EXPECT_EQ(RoundedDebtText(Euros("4.5")), "4");
    EXPECT_EQ(RoundedDebtText(Euros("5.5")), "6");
    EXPECT_EQ(RoundedDebtText(Euros("1530.49")), "1530");
    EXPECT_EQ(RoundedDebtText(Euros("-10")), "-10");
}
