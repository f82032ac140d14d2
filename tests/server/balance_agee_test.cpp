#include "reports/balance_agee.h"

#include "reports/balance_agee_table.h"
#include "server/report_fixture.h"
#include "support/money.h"

namespace {

class BalanceAgeeTest : public TReportFixture {
protected:
    // Dated so that it falls due Days days before today (a negative Days: after today).
    static std::string DuePastBy(int Days) { return DaysAgo(30 + Days); }
};

TEST_F(BalanceAgeeTest, EachInvoiceFallsInTheColumnOfItsDaysPastDue) {
    struct TCase {
        int Days;
        EAgeColumn Column;
    };
    const std::vector<TCase> cases = {{-10, acNotYetDue}, {0, acNotYetDue}, {1, ac1To30},   {30, ac1To30},
                                      {31, ac31To60},     {60, ac31To60},   {61, ac61To90}, {90, ac61To90},
                                      {91, acOver90},     {400, acOver90}};
    // One client per case, each owing a different amount so the order of the result is known.
    std::vector<TClientData> ledger;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string n = std::to_string(10 + i);
        ledger.push_back(
            {"01" + n, {{"FA100" + n, "due", DuePastBy(cases[i].Days), std::to_string(100 - i)}}});
    }
    LoadLedger(ledger);
    const TAgedBalance balance = fParts->BalanceAgee.Build(Now());
    ASSERT_EQ(balance.Clients.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].Days);
        const TAgedClient& client = balance.Clients[i];
        const TMoney owed = TMoney::FromCents(static_cast<int64_t>(100 - i) * 100);
        EXPECT_EQ(client.Code, "01" + std::to_string(10 + i));
        for (size_t column = 0; column < AgeColumnCount; ++column) {
            EXPECT_EQ(client.Euros.Columns[column], column == cases[i].Column ? owed : TMoney()) << column;
        }
    }
}

TEST_F(BalanceAgeeTest, TheCommandListsWhatIsLeftToPayLargestTotalFirst) {
    LoadLedger({
        {"0101",
         {// Counted for what is left of it.
          {"FA10001", "partiel", DuePastBy(45), "200.5", {{"1", DaysAgo(10), "50,25"}}},
          {"FA10002", "due", DuePastBy(-3), "100"},
          {"FA10003", "paye", DuePastBy(100), "300", {{"1", DaysAgo(40), "300"}}},
          // Its date cannot be read: its own column, never a guessed age.
          {"FA10004", "due", "2021-04-01", "20"}}},
        // Still marked "due" but paid in full: owes nothing, left out.
        {"0102", {{"FA10005", "due", DuePastBy(10), "80", {{"1", DaysAgo(5), "80"}}}}},
        {"0103", {{"FA10006", "due", DuePastBy(95), "1000", {}, "SARL PHARMACIE DE LA GARE"}}},
    });
    // The company as the client grid shows it: from the base, else from the client's invoices.
    LoadClientBase({"0101;PHARMACIE DU CENTRE;RUE 1;DOUALA;CAMEROUN;;;"});
    EXPECT_EQ(Request("BALANCEAGEE", ""), "0103;SARL GARE;0;0;0;0;1000;0;1000;"
                                          "0101;CENTRE;100;0;150,25;0;0;20;270,25;"
                                          "TOTAL;;100;0;150,25;0;1000;20;1270,25");
    // As at another day: a month later everything has aged by 30 days.
    EXPECT_EQ(Request("BALANCEAGEE", DateToStr(Today() + 30)), "0103;SARL GARE;0;0;0;0;1000;0;1000;"
                                                               "0101;CENTRE;0;100;0;150,25;0;20;270,25;"
                                                               "TOTAL;;0;100;0;150,25;1000;20;1270,25");
    EXPECT_TRUE(fMessages.Errors().empty());
}

// The receivables as they stood at a past day: what was invoiced after it is left out, what was paid
// after it is still owed, with the status the invoice had then, and every age counted from that day.
TEST_F(BalanceAgeeTest, AsAtAPastDayTheLedgerIsTakenAsItStoodThen) {
    // Markup, a line break and a formula, an escape sequence: texts, which change no figure.
    const std::string note = "virement\n=1+1";
    LoadLedger({
        {"0101",
         {// Paid in full since: at the day 700 of it was left, 45 days past due.
          {"FA10001",
           "paye",
           "15/01/2021",
           "1000",
           {{"1", "10/02/2021", "300", note}, {"2", "15/04/2021", "700", note}}},
          // Invoiced after the day.
          {"FA10002", "due", "10/04/2021", "500"},
          {"FA10003", "due", "20/03/2021", "200"}},
         note},
        {"0102",
         {// Overpaid since: 300 left at the day, 90 days past due.
          {"FA20001",
           "surpaye",
           "01/12/2020",
           "400",
           {{"1", "05/01/2021", "100"}, {"2", "20/05/2021", "450"}},
           "&lt;b&gt;X&lt;/b&gt;"},
          {"FA20002", "due", "05/05/2021", "1000"}}},
        // Nothing invoiced yet at the day.
        {"0103", {{"FA30001", "due", "01/05/2021", "250"}}},
        // Paid before the day, overpaid after it: owed nothing then, and is owed 5 now.
        {"0104",
         {{"FA40001",
           "surpaye",
           "01/01/2021",
           "100",
           {{"1", "02/01/2021", "100"}, {"2", "10/04/2021", "5"}}}}},
    });
    LoadClientBase(
        {"0101;<b>X</b>;BP 1\x1b[2J;DOUALA;CAMEROUN;;;", "0102;PHARMACIE DE LA GARE;BP 2;PARIS;FRANCE;;;"});
    EXPECT_EQ(Request("BALANCEAGEE", "31/03/2021"), "0101;<b>X</b>;200;0;700;0;0;0;900;"
                                                    "0102;GARE;0;0;0;300;0;0;300;"
                                                    "TOTAL;;200;0;700;300;0;0;1200");
    // Today, everything counts as it stands.
    EXPECT_EQ(Request("BALANCEAGEE", ""), "0102;GARE;1000;0;0;0;0;0;1000;"
                                          "0101;<b>X</b>;0;500;200;0;0;0;700;"
                                          "0103;SOCIETE;0;250;0;0;0;0;250;"
                                          "TOTAL;;1000;750;200;0;0;0;1950");
    EXPECT_EQ(Request("BALANCEAGEE", DateToStr(Today())), Request("BALANCEAGEE", ""));
    EXPECT_TRUE(fMessages.Errors().empty());
}

TEST_F(BalanceAgeeTest, ABadDateIsRefusedWithAnEmptyReply) {
    LoadLedger({{"0101", {{"FA10001", "due", DuePastBy(5), "10"}}}});
    for (const std::string message : {"31/02/2021", "2021-06-01", "1/6/21", "01/06/2021;"}) {
        SCOPED_TRACE(message);
        fMessages.Clear();
        EXPECT_EQ(Request("BALANCEAGEE", message), "");
        EXPECT_EQ(fMessages.Errors().size(), 1u);
    }
}

TEST(BalanceAgeeTableTest, ClientsOfFCFACountriesHaveTheirAmountsInFCFATooInARowBelow) {
    TAgedBalance balance;
    balance.Clients = {
        {"0101",
         "CENTRE",
         true,
         {{Euros("1"), Euros("1000"), Euros("150.25"), Euros("0.5"), Euros("3200"), TMoney()}}},
        {"0102", "<b>X</b>", false, {{TMoney(), TMoney(), TMoney(), TMoney(), Euros("12.5"), TMoney()}}}};
    balance.Totals = balance.Clients[0].Euros;
    balance.Totals += balance.Clients[1].Euros;
    // The euros as the statements write them.
    const TTextTable expected = {
        {"code", "societe", "non echu", "1 a 30 j", "31 a 60 j", "61 a 90 j", "plus de 90 j",
         "date illisible", "total"},
        {"0101", "CENTRE", "1,00", "1 000,00", "150,25", "0,50", "3 200,00", "0,00", "4 351,75"},
        // Each amount converted on its own, the total too.
        {"", "FCFA", "656", "655 957", "98 558", "328", "2 099 062", "0", "2 854 561"},
        {"0102", "<b>X</b>", "0,00", "0,00", "0,00", "0,00", "12,50", "0,00", "12,50"},
        {"TOTAL", "", "1,00", "1 000,00", "150,25", "0,50", "3 212,50", "0,00", "4 364,25"},
    };
    EXPECT_EQ(BalanceAgeeTable(balance), expected);
    // For a spreadsheet, as BALANCEAGEE writes them.
    EXPECT_EQ(
        BalanceAgeeTable(balance, AgedAmountText).back(),
        (std::vector<std::string>{"TOTAL", "", "1", "1000", "150,25", "0,5", "3212,5", "0", "4364,25"}));
}

} // namespace
