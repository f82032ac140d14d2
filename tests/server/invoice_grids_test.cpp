#include "server/server_fixture.h"

#include "lstring_manager_unit.h"

namespace {

// 0123 holds three invoices (no payment; two payments, one without note; paid in full); FA30000 is
// recorded under both 0456 and 0789.
const std::vector<TClientData> GridsLedger = {
    {"0123",
     {{"FA10001", "due", "01/05/2021", "100", {}, "PHARMACIE DU LAC"},
      {"FA10002",
       "partiel",
       "02/05/2021",
       "150,5",
       {{"1", "03/05/2021", "50", "virement"}, {"3", "04/05/2021", "20,125", ""}},
       "SOC. ANONYME"},
      {"FA10003", "paye", "03/05/2021", "200", {{"1", "05/05/2021", "200", "solde"}}}}},
    {"0456", {{"FA30000", "due", "04/05/2021", "10", {}}}},
    {"0789", {{"FA30000", "due", "05/05/2021", "20", {}}}},
};

// The dispatcher's report of a request whose check failed.
std::string Refused(const std::string& Id, const std::string& Msg) {
    return TMessenger::Join("Kestrune_Server_Project.onReceiveKestrune : Id non reconnu :", Id,
                            "or bad param : ", Msg);
}

class InvoiceGridsTest : public TServerFixture {};

} // namespace

TEST_F(InvoiceGridsTest, RepliesAndMessages) {
    LoadLedger(GridsLedger);
    const struct {
        std::string id;
        std::string msg;
        std::string reply;
        // The last trace line written by the request; empty when it writes none.
        std::string trace = "";
        // Whether that line is an error, which also reaches the operator.
        bool error = false;
    } cases[] = {
        {"GRILLEFACTURES", "0123",
         "0123;FA10001;01/05/2021;100;due;0123;FA10002;02/05/2021;150,5;partiel;"
         "0123;FA10003;03/05/2021;200;paye"},
        {"GRILLEFACTURES", "9999", ""},
        {"GRILLEFACTURES", "ABC", "", Refused("GRILLEFACTURES", "ABC"), true},
        {"UPDATEGRILLEFACTURES", "FA10002", "0123;FA10002;02/05/2021;150,5;partiel"},
        {"UPDATEGRILLEFACTURES", "FA99999", "FA99999;del",
         "TKestrune_Form.UpdateFactureGrid :  FA99999  n'est pas une facture valide"},
        {"UPDATEGRILLEFACTURES", "FA30000", "FA30000;del",
         "TKestrune_Form.UpdateFactureGrid :  FA30000  n'est pas une facture valide"},
        {"UPDATEGRILLEFACTURES", "0123", "", Refused("UPDATEGRILLEFACTURES", "0123"), true},
        {"GRILLEPAIEMENTS", "FA10002", "FA10002;1;03/05/2021;50;virement;FA10002;3;04/05/2021;20,125;"},
        {"GRILLEPAIEMENTS", "FA10001", ""},
        {"GRILLEPAIEMENTS", "FA1", "", "TKestrune_Form.BuildGrillePaiements : Bad Facture FA1"},
        {"PAVEPAIEMENTS", "FA10001", "FA10001;100"},
        // 80.375 is exact in binary: the tie goes to the even cent.
        {"PAVEPAIEMENTS", "FA10002", "FA10002;80,38"},
        {"PAVEPAIEMENTS", "FA10003", "FA10003;0"},
        {"PAVEPAIEMENTS", "FA1", "", "TKestrune_Form.BuildPavePaiements : Bad Facture FA1", true},
        {"INFOCOMPTAFACTURE", "FA10002", "0123;FA10002;SOC. ANONYME;02/05/2021;150,5;partiel"},
        {"INFOCOMPTAFACTURE", "FA99999", "-;-;-;-;-;Non Suivie"},
        {"INFOCOMPTAFACTURE", "FA30000", ""},
        {"INFOCOMPTAFACTURE", "AV123", "", Refused("INFOCOMPTAFACTURE", "AV123"), true},
        {"FILTREFACTURESDEJAENREGISTREES", "FA99998;FA10002;FA99999", "FA99998;FA99999"},
        {"FILTREFACTURESDEJAENREGISTREES", "FA10001;FA30000", ""},
        // A number holding path characters is looked up as it stands.
        {"FILTREFACTURESDEJAENREGISTREES", "FA.1-0=1;FA10001", "FA.1-0=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + ";" + c.msg);
        fMessages.Clear();
        EXPECT_EQ(Request(c.id, c.msg), c.reply);
        if (c.trace.empty()) {
            EXPECT_EQ(fMessages.Lines(), std::vector<std::string>{});
        } else {
            ASSERT_FALSE(fMessages.Lines().empty());
            EXPECT_EQ(fMessages.Lines().back(), c.trace);
        }
        EXPECT_EQ(fMessages.Shown(),
                  c.error ? std::vector<std::string>{"Error:" + c.trace} : std::vector<std::string>{});
    }
    // The grid commands only read: the file saved after each request is the ledger as loaded.
    EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), LedgerXml(GridsLedger));
}

TEST_F(InvoiceGridsTest, AThreeInvoiceGridHasFifteenFieldsInRowsOfFive) {
    LoadLedger(GridsLedger);
    const std::string grid = fGrids->BuildGrilleFactures("0123");
    EXPECT_EQ(SM.FieldCount(grid, ';'), 15);
    EXPECT_EQ(SM.GetField(grid, 6, ';'), "0123");
    EXPECT_EQ(SM.GetField(grid, 7, ';'), "FA10002");
}
