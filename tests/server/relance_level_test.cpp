/*
 * Checks the pure computations behind reminders: which level a client's next reminder has and
 * whether it is due, how a reminder sent is written to a journal line and read back, and how many
 * days a client takes to pay. Small builders make invoices, accounts and past reminders from ages
 * in days counted back from one fixed day, so each expected figure follows from the numbers in its
 * row. Tables of named cases then go through a single call, with the name traced on failure.
 */
#include "mail/relance_level.h"

#include <gtest/gtest.h>

#include <cmath>

#include "journal/journal_line.h"
#include "mail/days_to_pay.h"
#include "support/hostile_texts.h"

namespace {

// The run's day, at noon: an invoice dated N days ago is overdue from N = 30 (strictly more than 30
// days since the midnight of its date), and N - 30 days late.
const TDateTime Today = EncodeDateTime(2021, 6, 1, 12, 0, 0);

// Gives midnight of the day, without the hour of Today. A negative count gives a day to come: -3
// is 4 June 2021.
TDateTime DaysAgo(int Days) {
    return EncodeDate(2021, 6, 1) - Days;
}

// Euros written as the cases read best; held exact, as the ledger's amounts are.
TMontant Eur(double Euros) {
    // Rounds to the nearest cent instead of truncating, as a product such as 1250.4 * 100 may fall
    // just beside 125040 in binary.
    return TMoney::FromCents(std::llround(Euros * 100));
}

// Reste is taken as given and not worked out from Montant and Paiements, so a case has to keep the
// three consistent. An amount overpaid is a negative Reste: 100 paid with 250 leaves -150.
TFactureFacts Facture(const std::string& Code, const std::string& Status, int DaysOld, double Montant,
                      double Reste, std::vector<TPaiementFacts> Paiements = {}) {
    return {.Code = Code,
            .Status = Status,
            .DateText = DateToStr(DaysAgo(DaysOld)),
            .Date = DaysAgo(DaysOld),
            .Montant = Eur(Montant),
            .Reste = Eur(Reste),
            .Paiements = std::move(Paiements)};
}

// Dette adds up what is left on the invoices not marked "paye", credits included: 100 due and -150
// overpaid give -50. The loop reads account.Factures because the parameter has been moved from by
// then.
TClientAccount Account(std::vector<TFactureFacts> Factures) {
    TClientAccount account{.Code = "0123", .Factures = std::move(Factures)};
    for (const TFactureFacts& facture : account.Factures) {
        if (facture.Status != "paye") {
            account.Dette += facture.Reste;
        }
    }
    return account;
}

// The 0.4 puts the reminder at 09:36 of its day. With Today at noon, Sent(15, ...) is a little
// over 15 days old, Sent(14, ...) a little over 14, and Sent(0, ...) is already in the past.
TSentRelance Sent(int DaysAgoSent, int Level, std::vector<std::string> Factures) {
    return {.Stamp = DaysAgo(DaysAgoSent) + 0.4, .Level = Level, .Factures = std::move(Factures)};
}

// Level and Due are separate answers: a client may be at level 2 with Due false because the last
// reminder is too recent. Overdue is the sum left on the late invoices alone, before any credit is
// taken off.
struct TLevelCase {
    const char* Name;
    TClientAccount Account;
    std::vector<TSentRelance> Sent;
    int Level;
    bool Due;
    double Overdue;
};

} // namespace

// An invoice 45 days old is 45 - 30 = 15 days late, which opens level 1; 30 days late opens level
// 2 and 60 days level 3, each only after a reminder of the level below. At least 15 days must
// separate two reminders.
TEST(RelanceLevelTest, TheLevelFollowsTheOldestOverdueInvoiceAndTheRemindersStillCounting) {
    // The rows go in pairs around each limit, such as 59 and 60 days late. A past reminder raises
    // the level only while an invoice it named is still overdue: once F1 is paid, F3 starts again
    // at level 1 though it is 50 days late. The wait after the last reminder holds even then, so a
    // reminder sent today leaves F3 at level 1 but not due.
    const std::vector<TLevelCase> cases = {
        {"not yet overdue: 29 days old", Account({Facture("F1", "due", 29, 100, 100)}), {}, 0, false, 0},
        {"overdue since this morning", Account({Facture("F1", "due", 30, 100, 100)}), {}, 0, false, 100},
        {"overdue, not yet 15 days late", Account({Facture("F1", "due", 44, 100, 100)}), {}, 0, false, 100},
        {"15 days late: level 1", Account({Facture("F1", "due", 45, 100, 100)}), {}, 1, true, 100},
        // Never more than one level above the last reminder: the first one is level 1 however late.
        {"70 days late, never reminded", Account({Facture("F1", "due", 100, 100, 100)}), {}, 1, true, 100},
        {"30 days late after level 1",
         Account({Facture("F1", "due", 60, 100, 100)}),
         {Sent(15, 1, {"F1"})},
         2,
         true,
         100},
        {"29 days late after level 1",
         Account({Facture("F1", "due", 59, 100, 100)}),
         {Sent(15, 1, {"F1"})},
         1,
         true,
         100},
        {"60 days late after level 2",
         Account({Facture("F1", "due", 90, 100, 100)}),
         {Sent(30, 1, {"F1"}), Sent(15, 2, {"F1"})},
         3,
         true,
         100},
        {"59 days late after level 2",
         Account({Facture("F1", "due", 89, 100, 100)}),
         {Sent(15, 2, {"F1"})},
         2,
         true,
         100},
        {"level 3 stays 3",
         Account({Facture("F1", "due", 120, 100, 100)}),
         {Sent(15, 3, {"F1"})},
         3,
         true,
         100},
        {"interval not yet passed",
         Account({Facture("F1", "due", 90, 100, 100)}),
         {Sent(14, 1, {"F1"})},
         2,
         false,
         100},
        {"sent today", Account({Facture("F1", "due", 90, 100, 100)}), {Sent(0, 1, {"F1"})}, 2, false, 100},
        // A reminder dated after the day asked for has not been sent yet.
        {"a reminder after the day",
         Account({Facture("F1", "due", 90, 100, 100)}),
         {Sent(-3, 2, {"F1"})},
         1,
         true,
         100},
        {"part of the reminded invoices paid",
         Account({Facture("F1", "paye", 70, 100, 0, {{.Date = DaysAgo(5), .Montant = Eur(100)}}),
                  Facture("F2", "partiel", 60, 50, 20, {{.Date = DaysAgo(5), .Montant = Eur(30)}})}),
         {Sent(15, 1, {"F1", "F2"})},
         2,
         true,
         20},
        {"everything reminded paid, a new invoice late",
         Account({Facture("F1", "paye", 120, 100, 0, {{.Date = DaysAgo(20), .Montant = Eur(100)}}),
                  Facture("F3", "due", 80, 70, 70)}),
         {Sent(40, 3, {"F1"})},
         1,
         true,
         70},
        {"reminded today for what is paid since, another invoice late",
         Account({Facture("F1", "paye", 120, 100, 0, {{.Date = DaysAgo(0), .Montant = Eur(100)}}),
                  Facture("F3", "due", 80, 70, 70)}),
         {Sent(0, 3, {"F1"})},
         1,
         false,
         70},
        {"everything paid",
         Account({Facture("F1", "paye", 120, 100, 0, {{.Date = DaysAgo(20), .Montant = Eur(100)}})}),
         {Sent(40, 3, {"F1"})},
         0,
         false,
         0},
        {"a credit covers what is late",
         Account({Facture("F1", "due", 90, 100, 100),
                  Facture("F2", "surpaye", 10, 100, -150, {{.Date = DaysAgo(5), .Montant = Eur(250)}})}),
         {},
         0,
         false,
         100},
        {"the oldest of several decides",
         Account({Facture("F1", "due", 40, 100, 100), Facture("F2", "partiel", 46, 80, 30)}),
         {},
         1,
         true,
         130},
    };
    // The default rules supply the limits in days and the interval that the rows are built on;
    // changing a default moves the expected levels.
    const TRelanceRules rules;
    for (const TLevelCase& row : cases) {
        SCOPED_TRACE(row.Name);
        const TRelanceState state = RelanceStateOf(row.Account, row.Sent, rules, Today);
        EXPECT_EQ(state.Level, row.Level);
        EXPECT_EQ(state.Due, row.Due);
        EXPECT_EQ(state.OverdueAmount, Eur(row.Overdue));
    }
}

TEST(RelanceLevelTest, TheOldestDueDateAndTheLastReminderAreTold) {
    // F2 is 50 days old, so it fell due 50 - 30 = 20 days ago, before F1 at 10 days. The newer
    // reminder is listed first, so LastSent has to be chosen by its stamp and not by its place in
    // the list.
    const TRelanceState state =
        RelanceStateOf(Account({Facture("F1", "due", 40, 100, 100), Facture("F2", "due", 50, 10, 10)}),
                       {Sent(20, 1, {"OTHER"}), Sent(25, 1, {"F2"})}, TRelanceRules(), Today);
    EXPECT_EQ(DateToStr(*state.OldestEcheance), DateToStr(DaysAgo(20)));
    // The last one sent is told, though it no longer counts (its invoice is not overdue).
    EXPECT_EQ(DateToStr(state.LastSent->Stamp), DateToStr(DaysAgo(20)));
    EXPECT_EQ(state.Level, 1);
    ASSERT_EQ(state.Overdue.size(), 2U);
    // The overdue invoices keep the order of the account: F1 comes first although F2 is older.
    EXPECT_EQ(state.Overdue[0].Code, "F1");
}

TEST(RelanceLevelTest, AReminderLineReadsBackWhateverItsInvoiceCodesHold) {
    std::vector<TOverdueFacture> factures = {{.Code = "FA10001", .Reste = Eur(1250.4)}};
    for (const std::string& hostile : HostileTexts()) {
        // The suffix imitates the message's own syntax with a separator, a second level and a
        // percent sign. If a code were written unescaped, the level read back could be 3 or the
        // list could split into more codes than were given.
        factures.push_back({.Code = hostile + ";niveau=3=%", .Reste = Eur(1)});
    }
    TJournalEntry entry{
        .Stamp = "01/06/2021 12:00:00", .Sender = "operateur", .Command = "relance", .Client = "0123"};
    SetJournalMessage(entry, RelanceJournalMessage(2, "<a@b.fr>", factures));
    // Goes through the whole journal line and not the message alone, so the quoting of the line
    // and that of the codes are tested one on top of the other.
    const std::optional<TJournalEntry> read = ParseJournalLine(FormatJournalLine(entry));
    ASSERT_TRUE(read);
    const std::optional<TSentRelance> sent = SentRelanceOf(*read);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->Level, 2);
    EXPECT_EQ(sent->Stamp, EncodeDateTime(2021, 6, 1, 12, 0, 0));
    ASSERT_EQ(sent->Factures.size(), factures.size());
    for (size_t i = 0; i < factures.size(); ++i) {
        EXPECT_EQ(sent->Factures[i], factures[i].Code);
    }
    // The message is still a valid one; the command alone makes the entry something other than a
    // reminder.
    entry.Command = "ADDPAIEMENT";
    EXPECT_FALSE(SentRelanceOf(entry));
}

// An invoice counts from its date to the payment that brings the total up to its amount, taken by
// date and not by place in the list: 40 on day 10 and 60 on day 40 complete 100 on day 40. The
// average is weighted by amount: (10 * 100 + 50 * 300) / 400 = 40. Day 30 is still on time; after
// it the invoice counts as late.
TEST(DaysToPayTest, AverageDaysToFullPaymentWeightedByAmountAndTheInvoicesPaidLate) {
    struct TCase {
        const char* Name;
        std::vector<TFactureFacts> Factures;
        // No value when no invoice counts, which is different from an average of 0 days.
        std::optional<double> Average;
        int Late;
    };
    // DaysAfter is counted from the invoice's date only as long as DaysOld equals the age of that
    // invoice; the default of 200 matches the invoices below.
    const auto paid = [](int DaysAfter, double Montant, int DaysOld = 200) {
        return TPaiementFacts{.Date = DaysAgo(DaysOld - DaysAfter), .Montant = Eur(Montant)};
    };
    const std::vector<TCase> cases = {
        {"nothing paid", {Facture("F1", "due", 200, 100, 100)}, std::nullopt, 0},
        {"paid in 20 days", {Facture("F1", "paye", 200, 100, 0, {paid(20, 100)})}, 20.0, 0},
        {"paid on its due date", {Facture("F1", "paye", 200, 100, 0, {paid(30, 100)})}, 30.0, 0},
        {"completed after 40 days",
         {Facture("F1", "paye", 200, 100, 0, {paid(40, 60), paid(10, 40)})},
         40.0,
         1},
        {"weighted by amount",
         {Facture("F1", "paye", 200, 100, 0, {paid(10, 100)}),
          Facture("F2", "paye", 200, 300, 0, {paid(50, 300)})},
         40.0,
         1},
        {"overpaid: the payment that reached the amount",
         {Facture("F1", "surpaye", 200, 100, -20, {paid(5, 70), paid(12, 50)})},
         12.0,
         0},
        {"part paid does not count",
         {Facture("F1", "partiel", 200, 100, 40, {paid(5, 60)})},
         std::nullopt,
         0},
        {"a payment date that does not read",
         {Facture("F1", "paye", 200, 100, 0, {{.Date = std::nullopt, .Montant = Eur(100)}})},
         std::nullopt,
         0},
        {"a credit note of no positive amount",
         {Facture("F1", "paye", 200, -50, 0, {paid(5, -50)})},
         std::nullopt,
         0},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Name);
        const TDaysToPay days = DaysToPayOf(Account(row.Factures));
        EXPECT_EQ(days.AverageDays.has_value(), row.Average.has_value());
        // Both are tested because a mismatch reported just above doesn't stop the test, and
        // reading an empty optional would be undefined.
        if (days.AverageDays && row.Average) {
            EXPECT_DOUBLE_EQ(*days.AverageDays, *row.Average);
        }
        EXPECT_EQ(days.PaidLate, row.Late);
    }
}
