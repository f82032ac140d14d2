/*
 * Checks the account statement that DATARESUMEPAIEMENTS returns for a client. The reply is laid
 * out like the reminder letter, with address, subject, body line count, body and a last field, but
 * it lists settled invoices too and is sent even when there is nothing to list.
 */
#include "server/mail_data_fixture.h"

namespace {

using DataResumePaiementsTest = TMailDataFixture;

// With the six lines of Closing, the total and the four of the signature, these six make the 17
// lines found in every statement.
const std::vector<std::string> Greeting = {
    "Bonjour Docteur,", "", "", "Voici le relevé détaillé de votre situation.", "", ""};
const std::vector<std::string> Closing = {"", "", "", "Meilleures salutations,", "", ""};

TEST_F(DataResumePaiementsTest, EveryInvoiceWithItsPaymentsThenTheTotal) {
    // The four statuses are here because the layout depends on them: only the partly paid invoice
    // gets a "Reste dû" line. Amounts are written with a point or a comma in the ledger and come
    // out with a comma and two decimals.
    LoadLedgerAndBase({{"0101",
                        {{"FA10001",
                          "paye",
                          "10/01/2021",
                          "1234.5",
                          {{"1", "11/01/2021", "1000"}, {"2", "12/01/2021", "234,5"}}},
                         {"FA10002", "partiel", "10/02/2021", "200", {{"1", "11/02/2021", "50.25"}}},
                         {"FA10003", "due", "10/03/2021", "99.9"},
                         {"FA10004", "surpaye", "10/04/2021", "80", {{"1", "11/04/2021", "90"}}}}}},
                      {"0101;PHARMACIE DU PORT;BP 12;DAKAR;SENEGAL;;;port@example.sn"});
    // Four invoices, four payments, one partly paid: 17 + 3 × 4 + 4 + 1 lines.
    const std::vector<std::string> expected = Joined({
        {"port@example.sn", "Relevé des paiements PHARMACIE DU PORT", "34"},
        Greeting,
        {"FA10001     10/01/2021     1 234,50 €     paye", "Paiement     11/01/2021     1 000,00 €",
         "Paiement     12/01/2021     234,50 €", "", ""},
        {"FA10002     10/02/2021     200,00 €     partiel", "Paiement     11/02/2021     50,25 €",
         "Reste dû               149,75 €", "", ""},
        {"FA10003     10/03/2021     99,90 €     due", "", ""},
        {"FA10004     10/04/2021     80,00 €     surpaye", "Paiement     11/04/2021     90,00 €", "", ""},
        // 149,75 + 99,90 - 10
        {"Total dû : 239,65 €"},
        Closing,
        Signature(),
        {""},
    });
    EXPECT_EQ(Fields(Request("DATARESUMEPAIEMENTS", "0101")), expected);
    EXPECT_TRUE(fMessages.Lines().empty());
}

// Client 0102 is in the base but has no ledger entry, which is enough for a statement: empty
// address, a subject ending in a space, a total of zero and the 17 fixed lines. Client 0999 is in
// neither, and gets an error and an empty reply.
TEST_F(DataResumePaiementsTest, AClientWithoutInvoicesOrCompanyStillGetsItsStatement) {
    LoadLedgerAndBase({{"0101", {{"FA10001", "due", "10/03/2021", "99.9"}}}},
                      {"0101;PHARMACIE DU PORT;BP 12;DAKAR;SENEGAL;;;port@example.sn", "0102;;;;;;;"});
    const std::vector<std::string> expected = Joined(
        {{"", "Relevé des paiements ", "17"}, Greeting, {"Total dû : 0,00 €"}, Closing, Signature(), {""}});
    EXPECT_EQ(Fields(Request("DATARESUMEPAIEMENTS", "0102")), expected);
    EXPECT_TRUE(fMessages.Lines().empty());

    EXPECT_EQ(Request("DATARESUMEPAIEMENTS", "0999"), "");
    EXPECT_EQ(
        fMessages.Errors(),
        std::vector<std::string>{"TKestrune_Form.BuildDataResumePaiements : mauvais numero client : 0999"});
}

} // namespace
