/*
 * Checks the reminder letter that DATARELANCECLIENT returns, first as a whole and then in the
 * parts that vary with the client's country and city. The tests load invoices and client details
 * together, send the client's code and split the reply into fields: address, subject, number of
 * body lines, the body lines themselves, then the bank, which may be empty. Since the count comes
 * before the body, a line added to the letter or taken from it must change both.
 */
#include "server/mail_data_fixture.h"

namespace {

class DataRelanceClientTest : public TMailDataFixture {
protected:
    // One open invoice for a client of Pays and Ville; the body lines between the thanks and the
    // closing formula, and the bank, depend on the place alone.
    std::vector<std::string> ReplyFor(const std::string& Pays, const std::string& Ville) {
        // The code 0101 must be the same in the ledger and in the base record, as it ties the
        // invoice to the address and the place. Loading both again on every call keeps one case of
        // the table from leaking into the next.
        LoadLedgerAndBase({{"0101", {{"FA10001", "due", "10/05/2021", "100"}}}},
                          {"0101;PHARMACIE DU MARCHE;BP 1;" + Ville + ";" + Pays + ";;;marche@example.org"});
        return Fields(Request("DATARELANCECLIENT", "0101"));
    }
};

TEST_F(DataRelanceClientTest, OneInvoiceInTheFCFAZonePaidIntoTheBankOfTheCountry) {
    LoadLedgerAndBase({{"0101",
                        {{"FA10001", "due", "10/05/2021", "1234.5"},
                         {"FA10002", "paye", "11/05/2021", "80", {{"1", "12/05/2021", "80"}}}}}},
                      {"0101;PHARMACIE DU PORT;BP 12;DAKAR;SENEGAL;;;port@example.sn"});
    // FA10002 is settled, so the letter speaks of one invoice, in the singular. The FCFA figure
    // follows the fixed parity of 655.957 to the euro: 1234.5 × 655.957 = 809 778.92, shown as 809
    // 779. The 16 counts body lines only, neither the three fields before them nor the bank after
    // them.
    const std::vector<std::string> expected = Joined({
        {"port@example.sn", "Relance PHARMACIE DU PORT", "16"},
        {"Bonjour Docteur,", "", "", "Sauf erreur, il semble que la facture suivante ne soit pas réglée.",
         ""},
        {"      - FA10001 du 10/05/2021 montant  1 234,50 euros (809 779 FCFA)"},
        {"", "Nous vous remercions de bien vouloir procéder à son règlement avec le RIB ci-joint."},
        {"", "Meilleures salutations,", "", ""},
        Signature(),
        {"CIC"},
    });
    EXPECT_EQ(Fields(Request("DATARELANCECLIENT", "0101")), expected);
    EXPECT_TRUE(fMessages.Lines().empty());
}

TEST_F(DataRelanceClientTest, TwoInvoicesOutsideTheFCFAZoneWithoutBank) {
    LoadLedgerAndBase({{"0102",
                        {{"FA10003", "partiel", "01/04/2021", "200", {{"1", "02/04/2021", "50"}}},
                         {"FA10004", "due", "01/05/2021", "99.99"}}}},
                      {"0102;PHARMACIE DE LA GARE;12 RUE DE LYON;PARIS;FRANCE;;;gare@example.fr"});
    // A partly paid invoice shows what is left, 200 - 50 = 150,00, after "reste dû", while an
    // untouched one shows its full amount after "montant". The second invoice adds one line, hence
    // 17, and turns the wording to the plural. Without a bank the thanks line ends before the
    // mention of the RIB, and the last field is empty but still present.
    const std::vector<std::string> expected = Joined({
        {"gare@example.fr", "Relance PHARMACIE DE LA GARE", "17"},
        {"Bonjour Docteur,", "", "",
         "Sauf erreur, il semble que les factures suivantes ne soient pas réglées.", ""},
        {"      - FA10003 du 01/04/2021 reste dû 150,00 euros",
         "      - FA10004 du 01/05/2021 montant  99,99 euros"},
        {"", "Nous vous remercions de bien vouloir procéder à leur règlement."},
        {"", "Meilleures salutations,", "", ""},
        Signature(),
        {""},
    });
    EXPECT_EQ(Fields(Request("DATARELANCECLIENT", "0102")), expected);
}

TEST_F(DataRelanceClientTest, ThePlaceDecidesTheBankTheContactAndTheTransfers) {
    const std::string thanks = "Nous vous remercions de bien vouloir procéder à son règlement";
    const struct {
        const char* pays;
        const char* ville;
        const char* banque;
        // The lines between the thanks line and "Meilleures salutations,".
        std::vector<std::string> between;
    } cases[] = {
        {"CAMEROUN",
         "DOUALA",
         "SGBC",
         {"",
          "Vous pouvez aussi joindre notre déléguée Mme Ekwalla au 03 04 qui passera récuperer le "
          "règlement.",
          ""}},
        {"CAMEROUN",
         "YAOUNDE",
         "SGBC",
         {"",
          "Vous pouvez aussi joindre notre déléguée Mme Mballa au 05 06 qui passera récuperer le "
          "règlement.",
          ""}},
        {"CAMEROUN", "BAFOUSSAM", "SGBC", {""}},
        {"BENIN",
         "COTONOU",
         "",
         {"",
          "Vous pouvez joindre notre correspondant M. Adjovi, pharmacien, au 01 02 qui passera récuperer "
          "le "
          "règlement.",
          ""}},
        {"NIGER",
         "NIAMEY",
         "CIC",
         {"",
          "Vous pouvez aussi joindre notre correspondant M. Issa au 07 08 qui passera récuperer le "
          "règlement.",
          ""}},
        // A contact set empty, and one not set at all: no sentence.
        {"MALI", "BAMAKO", "", {""}},
        {"COTE D'IVOIRE", "ABIDJAN", "BACI", {""}},
        {"BURKINA FASO",
         "OUAGADOUGOU",
         "",
         {"Nous acceptons les Western Union aux noms de Jean Martin ou Paul Durand.", "", ""}},
        {"GUINEE EQUATORIALE", "MALABO", "CIC", {""}},
        {"GUINEE", "CONAKRY", "CIC", {""}},
        {"GABON", "LIBREVILLE", "CIC", {""}},
        {"TCHAD", "NDJAMENA", "CIC", {""}},
        // Countries and cities are compared as written.
        {"Senegal", "DAKAR", "", {""}},
        {"CAMEROUN", "Douala", "SGBC", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pays) + " " + c.ville);
        const std::vector<std::string> fields = ReplyFor(c.pays, c.ville);
        // Must stay an ASSERT: the checks below index into the reply and would read past the end
        // of a shorter one. The sum is 3 leading fields, 16 body lines when the only line between
        // is a blank, the extra lines, and the bank. For DOUALA, with three lines between, it
        // gives 3 + 16 + 2 + 1 = 22.
        ASSERT_EQ(fields.size(), 3 + 16 + c.between.size() - 1 + 1);
        EXPECT_EQ(fields[2], std::to_string(16 + c.between.size() - 1));
        // Field 10 is the thanks line: 3 leading fields, 5 lines of greeting, 1 invoice and 1
        // blank come before it. A second invoice in ReplyFor would shift this index and those
        // below.
        EXPECT_EQ(fields[10], thanks + (*c.banque ? " avec le RIB ci-joint." : "."));
        EXPECT_EQ(std::vector<std::string>(fields.begin() + 11, fields.begin() + 11 + c.between.size()),
                  c.between);
        EXPECT_EQ(fields[11 + c.between.size()], "Meilleures salutations,");
        EXPECT_EQ(fields.back(), c.banque);
    }
}

TEST_F(DataRelanceClientTest, NoLetterWithoutAnOpenInvoiceNorForAnUnknownClient) {
    LoadLedgerAndBase({{"0101",
                        {{"FA10002", "paye", "11/05/2021", "80", {{"1", "12/05/2021", "80"}}},
                         {"FA10003", "surpaye", "11/05/2021", "80", {{"1", "12/05/2021", "90"}}}}}},
                      {"0101;PHARMACIE DU PORT;BP 12;DAKAR;SENEGAL;;;port@example.sn"});
    EXPECT_EQ(Request("DATARELANCECLIENT", "0101"), "");
    // Paid and overpaid invoices both count as closed, so the client is known but has nothing to
    // be reminded of: a warning, not an error. These checks have to come before the request for
    // 0999, which does report an error.
    EXPECT_EQ(
        fMessages.Lines(),
        (std::vector<std::string>{"---Warning---", "Attention relance pour client avec aucune facture dûe"}));
    EXPECT_TRUE(fMessages.Errors().empty());

    EXPECT_EQ(Request("DATARELANCECLIENT", "0999"), "");
    EXPECT_EQ(
        fMessages.Errors(),
        std::vector<std::string>{"TKestrune_Form.BuildDataRelanceClient : mauvais numero client : 0999"});
}

} // namespace
