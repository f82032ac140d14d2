#include "lstring_manager_unit.h"
#include "server/server_fixture.h"

namespace {

const std::string Douala = "0123;PHARMACIE DU CENTRE;BP 1;DOUALA;CAMEROUN;+237 1;;centre@example.cm";
const std::string Dakar = "0456;PHARMACIE DE LA PAIX;RUE 2;DAKAR;SENEGAL;;;";

class ClientBaseTest : public TServerFixture {
protected:
    void SetUp() override {
        TServerFixture::SetUp();
        LoadLedger({{"0456", {{"FA10002", "due", DaysAgo(5), "5.5", {}}}},
                    {"0123", {{"FA10001", "due", DaysAgo(40), "4.5", {}}}},
                    {"0789", {{"FA10003", "due", DaysAgo(5), "10", {}}}},
                    {"0999", {}}});
    }
    void ReceiveBase(const std::string& Base) { fClients->onReceiveClients(ClientBaseRequestId, Base); }
};

} // namespace

TEST_F(ClientBaseTest, NoGridBeforeTheBaseArrives) {
    EXPECT_EQ(Request("GRILLECLIENTS", ""), "");
    EXPECT_EQ(fConsole.Label1.Caption, "");
}

TEST_F(ClientBaseTest, TheBaseBuildsASortedGridOfClientsWithInvoices) {
    ReceiveBase(Douala + ";" + Dakar);
    EXPECT_EQ(fClients->ClientsData().GetCount(), 2);
    EXPECT_EQ(fClients->ClientsData().GetValue("0123"),
              "PHARMACIE DU CENTRE;BP 1;DOUALA;CAMEROUN;+237 1;;centre@example.cm");
    // 0789 has invoices but is not in the base; 0999 has no invoice: neither gets a row.
    // Debts of 4,5 and 5,5 are rounded to the even neighbour.
    const std::string grid = Request("GRILLECLIENTS", "");
    EXPECT_EQ(SM.FieldCount(grid, ';'), 10);
    EXPECT_EQ(SM.GetField(grid, 1, ';'), "0123");
    EXPECT_EQ(SM.GetField(grid, 3, ';'), "4");
    EXPECT_EQ(SM.GetField(grid, 4, ';'), "DOUALA");
    EXPECT_EQ(SM.GetField(grid, 5, ';'), "CAMEROUN");
    EXPECT_EQ(SM.GetField(grid, 6, ';'), "0456");
    EXPECT_EQ(SM.GetField(grid, 8, ';'), "6");
    EXPECT_EQ(fConsole.Label1.Caption, "Base Clients Recue");
    EXPECT_EQ(fConsole.Label1.Color, clGreen);
    EXPECT_EQ(fClients->ScoresClients().GetValue("0123"), "100");
    EXPECT_EQ(fClients->ScoresClients().GetValue("0456"), "50");
}

// Rows are ordered without regard to case, and of two rows equal but for case the grid keeps the
// one whose client the ledger lists first.
TEST_F(ClientBaseTest, RowsEqualButForCaseGiveOneRowTheFirstListed) {
    LoadLedger({{"AB01", {{"FA1", "due", DaysAgo(5), "7", {}}}},
                {"ab01", {{"FA2", "due", DaysAgo(5), "7", {}}}},
                {"Ab00", {{"FA3", "due", DaysAgo(5), "7", {}}}}});
    ReceiveBase("ab01;X;;DOUALA;CAMEROUN;;;;AB01;X;;DOUALA;CAMEROUN;;;;Ab00;X;;DOUALA;CAMEROUN;;;");
    EXPECT_EQ(Request("GRILLECLIENTS", ""), "Ab00;X;7;DOUALA;CAMEROUN;AB01;X;7;DOUALA;CAMEROUN");
}

TEST_F(ClientBaseTest, ABaseWhoseFieldCountIsNotAMultipleOfEightIsRefused) {
    ReceiveBase(Douala);
    ReceiveBase(Douala + ";0456;PHARMACIE DE LA PAIX;RUE 2;DAKAR;SENEGAL;;");
    EXPECT_EQ(fMessages.Shown(),
              std::vector<std::string>{"Error:" +
                                       TMessenger::Join("TKestrune_Form.StoreClientsDatas: bad number of "
                                                        "client datas",
                                                        15, "must be multiple of 8")});
    // The previous base stays, and the grid is rebuilt from it.
    EXPECT_EQ(fClients->ClientsData().GetCount(), 1);
    EXPECT_EQ(SM.GetField(Request("GRILLECLIENTS", ""), 1, ';'), "0123");
}

// The base is taken in as a change to the ledger would be: text no XML file can carry is replaced,
// and the operator hears of each client concerned; markup and line breaks are text like any other.
TEST_F(ClientBaseTest, TextTheLedgerWouldRefuseIsReplacedWithOneWarningPerClient) {
    ReceiveBase("0123;CENTRE \xFF\xC3;BP 1\x01;DOUALA\x1b[31m;CAMEROUN;;;;" + Dakar +
                ";0789;<b>X</b> =1+1;rue\nhaute;DAKAR;SENEGAL;;;");
    EXPECT_EQ(fClients->ClientsData().GetValue("0123"),
              "CENTRE \xEF\xBF\xBD\xEF\xBF\xBD;BP 1\xEF\xBF\xBD;DOUALA\xEF\xBF\xBD[31m;CAMEROUN;;;");
    EXPECT_EQ(fClients->ClientsData().GetValue("0789"), "<b>X</b> =1+1;rue\nhaute;DAKAR;SENEGAL;;;");
    EXPECT_EQ(fMessages.Warnings(),
              std::vector<std::string>{"TKestrune_Form.StoreClientsDatas: client 0123 : texte non UTF-8 ou "
                                       "caractere interdit remplace par U+FFFD"});
}

TEST_F(ClientBaseTest, OtherAnswersAreOnlyLogged) {
    fClients->onReceiveClients("AUTRE", Douala);
    EXPECT_EQ(fClients->ClientsData().GetCount(), 0);
    EXPECT_EQ(fConsole.Kestrune_Memo,
              (std::vector<std::string>{"", "---- 01/06/2021 12:00:00 -----", "Id : AUTRE Msg : " + Douala}));
}

TEST_F(ClientBaseTest, UpdateClientGridFollowsTheLedger) {
    ReceiveBase(Douala + ";" + Dakar);
    const std::string reduced = SM.ReducePharmacyName("PHARMACIE DU CENTRE");
    EXPECT_EQ(Request("UPDATEGRILLECLIENTS", "0123"), "0123;" + reduced + ";4;DOUALA;CAMEROUN");
    EXPECT_EQ(fBaseRequests, 0);
    // The row as kept, read without refreshing it: a client without one has none.
    EXPECT_EQ(Request("LIGNEGRILLECLIENTS", "0123"), "0123;" + reduced + ";4;DOUALA;CAMEROUN");
    EXPECT_EQ(Request("LIGNEGRILLECLIENTS", "0789"), "");

    // A ledger client missing from the base gets a row with empty details, and the base is asked again.
    EXPECT_EQ(Request("UPDATEGRILLECLIENTS", "0789"), "0789;;10;;");
    EXPECT_EQ(fBaseRequests, 1);
    EXPECT_NE(Request("GRILLECLIENTS", "").find("0789;;10;;"), std::string::npos);

    // The client's last invoice is gone: its row is removed.
    fStore->Delete("clients.client-code=0456.factures.facture-code=FA10002");
    EXPECT_EQ(Request("LIGNEGRILLECLIENTS", "0456").substr(0, 5), "0456;");
    EXPECT_EQ(Request("UPDATEGRILLECLIENTS", "0456"), "0456;del");
    EXPECT_EQ(Request("LIGNEGRILLECLIENTS", "0456"), "");
    EXPECT_EQ(Request("GRILLECLIENTS", "").find("0456"), std::string::npos);
    // No row and no invoice: nothing to say.
    EXPECT_EQ(Request("UPDATEGRILLECLIENTS", "0456"), "");
}

TEST(ComparePairsCodeSociete, ComparesTheCompanyNames) {
    const TPairOfStrings a("0002", "ALPHA"), b("0001", "BETA");
    EXPECT_EQ(TClientBase::ComparePairsCodeSociete(a, b), -1);
    EXPECT_EQ(TClientBase::ComparePairsCodeSociete(b, a), 1);
    EXPECT_EQ(TClientBase::ComparePairsCodeSociete(a, a), 0);
}

// The scores are computed when the base arrives; a change of a client's invoices brings its score up
// to date with its grid row, so that a late invoice settled shows at once.
TEST_F(ClientBaseTest, AClientsScoreFollowsTheChangesOfItsInvoices) {
    ReceiveBase(Douala + ";" + Dakar);
    EXPECT_EQ(SM.GetField(Request("DETTECLIENT", "0123"), 3, ';'), "100");
    Request("ADDPAIEMENT", "FA10001;" + DaysAgo(0) + ";4,5;solde");
    EXPECT_EQ(SM.GetField(Request("DETTECLIENT", "0123"), 3, ';'), "1");
    Request("ADDFACTURE", "FA10009;" + DaysAgo(3) + ";0123;PHARMACIE DU CENTRE;12");
    EXPECT_EQ(SM.GetField(Request("DETTECLIENT", "0123"), 3, ';'), "50");
    EXPECT_EQ(SM.GetField(Request("DETTECLIENT", "0456"), 3, ';'), "50");
}
