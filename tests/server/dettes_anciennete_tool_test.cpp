#include "tools/dettes_anciennete.h"

#include "server/tool_fixture.h"

namespace {

class DettesAncienneteTest : public TToolFixture {};

std::string ClientLine(const std::string& Code) {
    return Code + ";PHARMACIE " + Code + ";RUE 1;DOUALA;CAMEROUN;;;";
}

} // namespace

TEST_F(DettesAncienneteTest, OneLinePerOpenInvoiceOfEveryIndebtedClientOfTheBase) {
    LoadLedger({{"0456",
                 {{"FA20001", "due", "01/02/2021", "100"},
                  // Owes nothing in all: no line, though one invoice is still "due".
                  {"FA20002", "surpaye", "01/02/2021", "100", {{"1", "02/02/2021", "200"}}}}},
                {"0123",
                 {{"FA10001", "due", "01/03/2021", "100"},
                  {"FA10003", "paye", "01/03/2021", "100", {{"1", "02/03/2021", "90"}}},
                  {"FA10002", "partiel", "05/03/2021", "1250.40", {{"1", "02/04/2021", "50,125"}}}}},
                {"0999", {{"FA90001", "due", "01/03/2021", "70"}}}});
    // The base, not the ledger, says which clients are visited; in code order.
    fClients->StoreClientsDatas(ClientLine("0789") + ";" + ClientLine("0456") + ";" + ClientLine("0123"));
    fLines.clear();
    TDettesAnciennete(*fStore, *fDebts, fClients->ClientsData(), Output()).Run();
    EXPECT_EQ(fLines,
              (std::vector<std::string>{"0123 FA10001 01/03/2021 100", "0123 FA10002 05/03/2021 1200,28"}));
    EXPECT_EQ(fConsole.ProgressBar3.Max, 3);
    EXPECT_EQ(fConsole.ProgressBar3.Position, 2);
    EXPECT_EQ(fYields, 0); // it holds the event loop until it ends
}
