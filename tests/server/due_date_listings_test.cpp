/*
 * Sends the three due-date listing requests and compares each reply whole, along with the
 * console's document, the progress bar and the traced messages. A ledger is loaded before the
 * first request, since the listings are worked out from it. Expected due dates fall 30 days after
 * the invoice date, and what is left is the amount less the payments.
 */
#include "server/report_fixture.h"

#include "reports/rtf_writer.h"

namespace {

using DueDateListingsTest = TReportFixture;

TEST_F(DueDateListingsTest, SituationsListIndebtedClientsWithTheirOpenInvoices) {
    LoadLedger({
        {"0101",
         {{"FA10001", "due", "10/05/2021", "100"},
          {"FA10002", "partiel", "11/05/2021", "200.5", {{"1", "12/05/2021", "50"}}},
          {"FA10003", "paye", "12/05/2021", "300", {{"1", "13/05/2021", "300"}}}}},
        // Still marked "due" but paid in full: it owes nothing, so the client is left out.
        {"0102", {{"FA10004", "due", "10/05/2021", "100", {{"1", "11/05/2021", "100"}}}}},
        // In debt without an open invoice: its code alone.
        {"0103", {{"FA10005", "", "10/05/2021", "40"}}},
        // A date that does not read as one is copied as stored.
        {"0104", {{"FA10006", "due", "2021-05-10", "75.5"}}},
    });
    // Fields copied from the ledger keep their spelling (200.5, with a point), while a computed
    // remainder takes a comma: 200.5 - 50 gives 150,5. Only the partly paid invoice carries that
    // fifth field, so a reader of the reply must go by the status.
    EXPECT_EQ(Request("SITUATIONSCLIENTS", ""), "0101;FA10001;10/05/2021;100;due;"
                                                "FA10002;11/05/2021;200.5;partiel;150,5;"
                                                "0103;"
                                                "0104;FA10006;2021-05-10;75.5;due");
    // Counts the clients of the ledger, 0102 included, not those of the reply.
    EXPECT_EQ(fConsole.ProgressBar3.Max, 4);
    EXPECT_TRUE(fMessages.Errors().empty());
}

TEST_F(DueDateListingsTest, TheWeeklyListShowsTheInvoicesDueAroundToday) {
    // The expected due dates put today at 01/06/2021: 37 days earlier is 25/04, due 25/05.
    // Invoices 20 and 38 days old sit one day outside the ages listed. FA10031 and FA10032 are
    // both dated 30 days back, so only the spelling of their dates keeps them out.
    LoadLedger({
        {"0101",
         {{"FA10021", "due", DaysAgo(21), "100", {}, "PHARMACIE DU CENTRE"},
          {"FA10020", "due", DaysAgo(20), "100"},
          {"FA10037", "partiel", DaysAgo(37), "200.5", {{"1", DaysAgo(30), "50"}}, "PHARMACIE DU CENTRE"}}},
        {"0102",
         {{"FA10038", "due", DaysAgo(38), "100"},
          {"FA10030", "paye", DaysAgo(30), "80", {{"1", DaysAgo(25), "80"}}},
          // Only dates written as the ledger writes them are found.
          {"FA10031", "due", "2021-05-02", "80"},
          {"FA10032", "due", "2/5/2021", "80"}}},
    });
    const std::string reply = Request("LISTEFACTURESECHUESUNESEMAINE", "");
    // Oldest invoice first; the paid one takes no line.
    EXPECT_EQ(Preview(), (std::vector<std::string>{
                             "",
                             "",
                             "",
                             "",
                             "<c>[b18]FACTURES ECHUES ENTRE LE 25/05/2021 ET LE 08/06/2021",
                             "",
                             "",
                             "[b12]Facture FA10037 Echue le 25/05/2021 Reste Du 150,5 Societe PHARMACIE DU "
                             "CENTRE Code 0101",
                             "[b12]Facture FA10021 Echue le 10/06/2021 Montant 100 Societe PHARMACIE DU "
                             "CENTRE Code 0101",
                         }));
    EXPECT_EQ(reply, DocumentToRtf(fConsole.RichMemo1));
    EXPECT_TRUE(fMessages.Lines().empty());

    LoadLedger({{"0101", {}}});
    Request("LISTEFACTURESECHUESUNESEMAINE", "");
    // The document before had nine paragraphs: five shows that it was started afresh, with its
    // heading even when no invoice follows.
    EXPECT_EQ(fConsole.RichMemo1.Paragraphs.size(), 5u);
}

TEST_F(DueDateListingsTest, TheDueDateListGivesEveryDueInvoiceThenEveryPartlyPaidOne) {
    LoadLedger({
        {"0101",
         {{"FA10001", "partiel", "01/04/2021", "200", {{"1", "02/04/2021", "50"}}, "PHARMACIE DU CENTRE"},
          {"FA10002", "due", "10/05/2021", "1234.5", {}, "PHARMACIE DU CENTRE"},
          {"FA10003", "paye", "10/05/2021", "80", {{"1", "11/05/2021", "80"}}}}},
        // Marked "due" though a payment was made: what is left, then the amount.
        {"0102",
         {{"FA10004", "due", "31/12/2020", "300", {{"1", "05/01/2021", "100"}}, "PHARMACIE DE LA GARE"}}},
    });
    // Ledger order holds within each group: 09/06/2021 comes before 30/01/2021, so nothing is
    // sorted by date. FA10004 owes 300 - 100, hence 200/300.
    EXPECT_EQ(Request("LISTEFACTURESPARECHEANCE", ""), "09/06/2021;CENTRE;FA10002;1234,5;0101;"
                                                       "30/01/2021;GARE;FA10004;200/300;0102;"
                                                       "01/05/2021;CENTRE;FA10001;150;0101");
    EXPECT_TRUE(fMessages.Lines().empty());

    LoadLedger({{"0101", {{"FA10003", "paye", "10/05/2021", "80", {{"1", "11/05/2021", "80"}}}}}});
    EXPECT_EQ(Request("LISTEFACTURESPARECHEANCE", ""), "");
}

TEST_F(DueDateListingsTest, AnInvoiceWithAnUnreadableDateIsLeftOutOfTheDueDateListWithOneWarning) {
    // One date has the wrong layout, the other the right layout but a day that does not exist; due
    // or partly paid, both invoices go into the same warning.
    LoadLedger({{"0101",
                 {{"FA10001", "due", "2021-05-10", "100"},
                  {"FA10002", "due", "10/05/2021", "100", {}, "PHARMACIE DU CENTRE"},
                  {"FA10003", "partiel", "31/02/2021", "100", {{"1", "01/03/2021", "10"}}}}}});
    EXPECT_EQ(Request("LISTEFACTURESPARECHEANCE", ""), "09/06/2021;CENTRE;FA10002;100;0101");
    EXPECT_EQ(fMessages.Lines(), (std::vector<std::string>{
                                     "---Warning---", "TKestrune_Form.BuildFacturesParEcheance : date "
                                                      "illisible, factures non listees : FA10001;FA10003"}));
    EXPECT_TRUE(fMessages.Errors().empty());
}

} // namespace
