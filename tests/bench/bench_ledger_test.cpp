/*
 * Generates a benchmark ledger, loads it into a real server fixture and compares what the store
 * answers with what the generator claims. The first half checks the text itself and the lists that
 * come with it, the second walks through the invoices and holds each status against the balance
 * computed from the payments.
 */
#include <map>

#include "bench_ledger.h"
#include "ledger/ledger_paths.h"
#include "lstring_manager_unit.h"
#include "lxml_text.h"
#include "server/server_fixture.h"
#include "support/money.h"

namespace {

class BenchLedgerTest : public TServerFixture {
protected:
    TScopedWorkDir fDir;
};

// Builds the ';' separated list that the store gives for a path matching several nodes.
std::string Joined(const std::vector<std::string>& Fields) {
    std::string text;
    for (const std::string& field : Fields) {
        text += (text.empty() ? "" : ";") + field;
    }
    return text;
}

} // namespace

// The benchmark measures the server on what it would meet: a ledger in the store's own layout, whose
// statuses agree with the payments, every status present, 1.5 payments per invoice, five years.
TEST_F(BenchLedgerTest, LedgerIsTheStoresOwnTextWithStatusesThatFollowThePayments) {
    const TBenchData data = GenerateBenchData(20, 400);
    // The same arguments must give the same text, or two benchmark runs would not measure the same
    // work.
    EXPECT_EQ(GenerateBenchData(20, 400).LedgerXml, data.LedgerXml);
    LoadLedger(data.LedgerXml);

    pugi::xml_document doc;
    std::string cause;
    ASSERT_TRUE(ReadXMLFile("Data/Paiements.xml", doc, cause)) << cause;
    EXPECT_EQ(XMLDocumentText(doc), data.LedgerXml);

    EXPECT_EQ(data.ClientCodes.size(), 20u);
    // The longest statements are of the client and the country holding the most invoices.
    size_t busiest = 0;
    for (const std::string& code : data.ClientCodes) {
        busiest =
            std::max(busiest, LedgerFields(fStore->Get(ClientPath(code) + ".factures.facture.code")).size());
    }
    EXPECT_EQ(LedgerFields(fStore->Get(ClientPath(data.BusiestClient) + ".factures.facture.code")).size(),
              busiest);
    EXPECT_TRUE(fClients && !data.LargestCountry.empty());
    // The text before the first '-' must be a whole field of the client file: the ';' on both
    // sides keep it from matching inside a longer name.
    const std::string country = data.LargestCountry.substr(0, data.LargestCountry.find('-'));
    EXPECT_NE(data.ClientFile.find(";" + country + ";"), std::string::npos) << data.LargestCountry;
    EXPECT_EQ(fStore->Get("clients.client.code"), Joined(data.ClientCodes));
    EXPECT_EQ(fStore->Get("clients.client.factures.facture.code"), Joined(data.FactureCodes));
    EXPECT_EQ(LedgerFields(fStore->Get("clients.client.factures.facture.paiements.paiement.index")).size(),
              static_cast<size_t>(data.PaiementCount));
    // For 400 invoices the tolerance allows 520 to 680 payments.
    EXPECT_NEAR(data.PaiementCount / 400.0, 1.5, 0.2);

    std::map<std::string, int> statuses;
    std::map<int, int> years;
    for (const std::string& facture : data.FactureCodes) {
        SCOPED_TRACE(facture);
        const std::string path = AnyClientFacturePath(facture);
        const std::string status = fStore->Get(path + ".status_comptable", 1);
        const TMoney montant = MyStrToMoney(fStore->Get(path + ".montant_ttc", 1));
        const TMoney reste = fDebts->ResteDuSurFacture(facture);
        ++statuses[status];
        // The year starts at the seventh character: "01/12/2020" gives 2020.
        ++years[std::stoi(fStore->Get(path + ".date", 1).substr(6))];
        if (status == "due") {
            EXPECT_EQ(reste, montant);
        } else if (status == "partiel") {
            EXPECT_TRUE(reste > TMoney() && reste < montant) << reste.Text();
        } else if (status == "paye") {
            EXPECT_EQ(reste, TMoney());
        } else {
            EXPECT_EQ(status, "surpaye");
            EXPECT_LT(reste, TMoney());
        }
    }
    // The branches above accept four statuses, so four distinct ones mean that none is absent.
    EXPECT_EQ(statuses.size(), 4u);
    EXPECT_EQ(years.size(), 6u); // December of the first year to November of the sixth
    EXPECT_TRUE(fMessages.Shown().empty());
}
