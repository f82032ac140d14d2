#include "tools/dettes_anciennete.h"

#include "server/tool_fixture.h"

namespace {

class DettesAncienneteTest : public TToolFixture {};

std::string ClientLine(const std::string& Code) {
    return Code + ";PHARMACIE " + Code + ";RUE 1;DOUALA;CAMEROUN;;;";
}

} // namespace

TEST_F(DettesAncienneteTest, OneLinePerOpenInvoiceOfEveryIndebtedClientOfTheBase) {
    const std::string note = "&lt;b&gt;X&lt;/b&gt;\n=1+1";
    LoadLedger(
        {{"0456",
          {{"FA20001", "due", "01/02/2021", "100"},
           // Owes nothing in all: no line, though one invoice is still "due".
           {"FA20002", "surpaye", "01/02/2021", "100", {{"1", "02/02/2021", "200"}}}}},
         {"0123",
          {{"FA10001", "due", "01/03/2021", "100"},
           {"FA10003", "paye", "01/03/2021", "100", {{"1", "02/03/2021", "90"}}},
           {"FA10002", "partiel", "05/03/2021", "1250.40", {{"1", "02/04/2021", "50,125", note}}, note}},
          note},
         {"0999", {{"FA90001", "due", "01/03/2021", "70"}}}});
    // The base, not the ledger, says which clients are visited; in code order.
    fClients->StoreClientsDatas(ClientLine("0789") + ";" + ClientLine("0456") + ";" +
                                "0123;<b>X</b>;BP 1\x1b[2J;DOUALA;CAMEROUN;;;");
    fLines.clear();
    TDettesAnciennete(*fStore, *fDebts, fClients->ClientsData(), Output()).Run();
    // What is left, as the statements write it.
    EXPECT_EQ(fLines, (std::vector<std::string>{"0123 FA10001 01/03/2021 100,00",
                                                "0123 FA10002 05/03/2021 1 200,28"}));
    EXPECT_EQ(fConsole.ProgressBar3.Max, 3);
    EXPECT_EQ(fConsole.ProgressBar3.Position, 2);
    EXPECT_EQ(fYields, 0); // it holds the event loop until it ends
}
