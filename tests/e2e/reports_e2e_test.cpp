/*
 * Checks the reports and client letters end to end: the real server and clients server run on a
 * ledger, client file and settings built here, and the replies are compared with text written out
 * by hand. The ledger goes through SetUp into the fixture, which writes the files before it starts
 * the programs, so all the data must be complete by then. Dates that must stay recent are counted
 * from today, the others are fixed in 2019.
 */
#include "e2e/server_e2e_fixture.h"
#include "lformat_unit.h"
#include "support/ledger_builder.h"

namespace {

// More invoices than one datagram carries in the two field-list reports.
constexpr int WholesalerFactures = 800;

// Gives FA20000 to FA20799 for the 800 invoices: all seven characters long, and clear of the
// ledger's other codes FA00001 to FA00003.
std::string WholesalerCode(int I) {
    return "FA" + std::to_string(20000 + I);
}

// A client of Senegal with an old partly paid invoice and one due nine days from now, one of Burkina
// Faso, and a wholesaler that the client base does not know, with many small invoices.
std::string Ledger() {
    std::vector<TFactureData> wholesaler;
    for (int i = 0; i < WholesalerFactures; ++i) {
        wholesaler.push_back({WholesalerCode(i), "due", "10/01/2019", "10", {}, "GROSSISTE"});
    }
    return LedgerXml({
        {"0001",
         {{"FA00001", "partiel", "05/03/2019", "1250.40", {{"1", "20/04/2019", "500"}}, "PHARMACIE DU PORT"},
          {"FA00002", "due", DateToStr(Date() - 21), "200", {}, "PHARMACIE DU PORT"}}},
        {"0002", {{"FA00003", "due", "10/01/2019", "90", {}, "PHARMACIE DU SAHEL"}}},
        {"0100", wholesaler},
    });
}

// The codes tie these rows to the ledger's clients. The country of 0002 brings the payees and the
// CFA amount into its letter: 90 euros at 655.957 give 59 036.
const std::string ClientFile = "Code;Societe;Adresse;Ville;Pays;Telephone1;Telephone2;Email\n"
                               "0001;PHARMACIE DU PORT;BP 12;DAKAR;SENEGAL;;;port@example.sn\n"
                               "0002;PHARMACIE DU SAHEL;BP 3;OUAGADOUGOU;BURKINA FASO;;;sahel@example.bf\n";

// Starts with its own section header because WriteSettings appends it right after the keys of
// [general].
const std::string Relance = "[relance]\n"
                            "BeneficiairesTransfert=Jean Martin\n"
                            "Signature1=Claire Durand\n"
                            "Signature2=Comptabilité\n"
                            "Signature3=Tél. 01 02\n"
                            "Signature4=compta@example.com\n";

class ReportsE2ETest : public TServerE2EFixture {
protected:
    void SetUp() override { StartPrograms(Ledger(), ClientFile, Relance); }
};

} // namespace

TEST_F(ReportsE2ETest, EachReportIsServedAndLongRepliesArriveWhole) {
    // The letters need the e-mail addresses, which come only from the client base, and that
    // arrives some time after start-up.
    ASSERT_TRUE(ClientGridOnceTheBaseArrived());
    const std::string recent = DateToStr(Date() - 21);

    // Only the partly paid invoice carries a sixth field, what remains: 1250.40 - 500 = 750,4. The
    // closing 0100 opens the wholesaler's group, which the loop fills.
    std::string situations = "0001;FA00001;05/03/2019;1250.40;partiel;750,4;FA00002;" + recent +
                             ";200;due;0002;FA00003;10/01/2019;90;due;0100";
    // Invoices fall due 30 days after their date: 21 days ago gives today + 9, and 10/01/2019
    // gives 09/02/2019. The partly paid FA00001 comes last, after the loop.
    std::string parEcheance =
        DateToStr(Date() + 9) + ";PORT;FA00002;200;0001;09/02/2019;SAHEL;FA00003;90;0002";
    for (int i = 0; i < WholesalerFactures; ++i) {
        situations += ";" + WholesalerCode(i) + ";10/01/2019;10;due";
        parEcheance += ";09/02/2019;GROSSISTE;" + WholesalerCode(i) + ";10;0100";
    }
    parEcheance += ";04/04/2019;PORT;FA00001;750,4;0001";
    // Keeps the replies long if the invoice count is lowered: 800 entries of 26 characters make
    // 20800 here.
    ASSERT_GT(situations.size(), 20000u);
    ASSERT_GT(parEcheance.size(), 20000u);
    EXPECT_EQ(Request("SITUATIONSCLIENTS"), situations);
    EXPECT_EQ(Request("LISTEFACTURESPARECHEANCE"), parEcheance);

    const std::optional<std::string> weekly = Request("LISTEFACTURESECHUESUNESEMAINE");
    ASSERT_TRUE(weekly);
    EXPECT_TRUE(weekly->starts_with("{\\rtf1")) << *weekly;
    EXPECT_NE(weekly->find("Facture FA00002 Echue le " + DateToStr(Date() + 9) +
                           " Montant 200 Societe PHARMACIE DU PORT Code 0001"),
              std::string::npos)
        << *weekly;

    // The operator's settings are in the letters: the payees for Burkina Faso and the signature;
    // Burkina Faso pays in CFA francs.
    EXPECT_EQ(Request("DATARELANCECLIENT", "0002"),
              "sahel@example.bf;Relance PHARMACIE DU SAHEL;18;Bonjour Docteur,;;;"
              "Sauf erreur, il semble que la facture suivante ne soit pas réglée.;;"
              "      - FA00003 du 10/01/2019 montant  90,00 euros (59 036 FCFA);;"
              "Nous vous remercions de bien vouloir procéder à son règlement.;"
              "Nous acceptons les Western Union aux noms de Jean Martin.;;;Meilleures salutations,;;;"
              "Claire Durand;Comptabilité;Tél. 01 02;compta@example.com;");
    // The total is what remains on both invoices: 750,40 + 200,00 = 950,40.
    EXPECT_EQ(Request("DATARESUMEPAIEMENTS", "0001"),
              "port@example.sn;Relevé des paiements PHARMACIE DU PORT;25;Bonjour Docteur,;;;"
              "Voici le relevé détaillé de votre situation.;;;"
              "FA00001     05/03/2019     1 250,40 €     partiel;Paiement     20/04/2019     500,00 €;"
              "Reste dû               750,40 €;;;"
              "FA00002     " +
                  recent +
                  "     200,00 €     due;;;"
                  "Total dû : 950,40 €;;;;Meilleures salutations,;;;"
                  "Claire Durand;Comptabilité;Tél. 01 02;compta@example.com;");
    // Must stay last, since no request is answered once the server has ended.
    StopServerAndExpectCleanExit();
}
