/*
 * Checks how requests that add or remove payments and invoices change the ledger. Each test seeds
 * a ledger from client data and sends text requests. It then compares the replies, the XML file on
 * disk, values read from the store, the client grid, the recorded grid refreshes and the messages
 * shown. Expected files are built by LedgerXml from the same kind of client data as the seed, so a
 * whole-file comparison also catches unwanted changes elsewhere. Tests that look at the grid call
 * StoreClientsDatas after LoadLedger and before the first request.
 */
#include "ledger/ledger_paths.h"
#include "lstring_manager_unit.h"
#include "server/server_fixture.h"

namespace {

// Two clients of the base, eight fields each.
const std::string ClientBase = "0123;PHARMACIE DU LAC;BP 12;DOUALA;CAMEROUN;;;;"
                               "0789;PHARMA S.A. - RUE=1;BP 7;LOME;TOGO;;;";

class LedgerMutationsTest : public TServerFixture {
protected:
    // Reads from disk, so a comparison covers what was saved and not just what the store holds in
    // memory.
    std::string LedgerFile() const { return ReadWholeFile("Data/Paiements.xml"); }
    // Needs only the invoice number, since the path is built without a client.
    std::string Status(const std::string& Facture) const {
        return fStore->Get(AnyClientFacturePath(Facture) + ".status_comptable", -1);
    }
    // The client grid row of a client, or the empty text when it has none.
    std::string GridRow(const std::string& Client) const {
        for (const std::string& row : fClients->GrilleClients()) {
            if (SM.GetField(row, 1, ';') == Client) {
                return row;
            }
        }
        return "";
    }
    std::string GridDebt(const std::string& Client) const { return SM.GetField(GridRow(Client), 3, ';'); }
};

} // namespace

TEST_F(LedgerMutationsTest, StatusFollowsThePaymentsBothWays) {
    const std::vector<TClientData> ledger = {{"0123", {{"FA10001", "due", "01/05/2021", "100", {}}}}};
    LoadLedger(ledger);
    fClients->StoreClientsDatas(ClientBase);
    ASSERT_EQ(GridDebt("0123"), "100");
    // The steps build on each other, so their order matters. Payments of 30, 70 and 5 on an
    // invoice of 100 leave 70, 0 and -5. They receive indexes 1, 2 and 3, and removing 3, 2 and 1
    // walks back through 0, 70 and 100.
    const struct {
        std::string id;
        std::string msg;
        std::string status;
        std::string pave;
        // Removing a payment leaves the client grid row as it was.
        std::string gridDebt;
    } steps[] = {
        {"ADDPAIEMENT", "FA10001;01/05/2021;30;acompte", "partiel", "FA10001;70", "70"},
        {"ADDPAIEMENT", "FA10001;02/05/2021;70;solde", "paye", "FA10001;0", "0"},
        {"ADDPAIEMENT", "FA10001;03/05/2021;5;trop", "surpaye", "FA10001;-5", "-5"},
        {"SUPPRPAIEMENT", "FA10001;3", "paye", "FA10001;0", "-5"},
        {"SUPPRPAIEMENT", "FA10001;2", "partiel", "FA10001;70", "-5"},
        {"SUPPRPAIEMENT", "FA10001;1", "due", "FA10001;100", "-5"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.id + ";" + step.msg);
        EXPECT_EQ(Request(step.id, step.msg), "");
        EXPECT_EQ(Status("FA10001"), step.status);
        EXPECT_EQ(Request("PAVEPAIEMENTS", "FA10001"), step.pave);
        EXPECT_EQ(GridDebt("0123"), step.gridDebt);
    }
    // One refresh for each of the three added payments and none for the removals, which is why the
    // grid debt stays at -5 in the last three steps.
    EXPECT_EQ(fGridRefreshes, std::vector<std::string>(3, "0123"));
    // The last payment took the paiements element with it.
    EXPECT_EQ(LedgerFile(), LedgerXml(ledger));
    EXPECT_EQ(fMessages.Lines(), std::vector<std::string>{});

    // A negative payment leaves more due than the invoice amount: no status fits, it stays.
    EXPECT_EQ(Request("ADDPAIEMENT", "FA10001;04/05/2021;-10;avoir"), "");
    EXPECT_EQ(Status("FA10001"), "due");
    // The index is 1 again because the earlier payments were all removed.
    EXPECT_EQ(Request("GRILLEPAIEMENTS", "FA10001"), "FA10001;1;04/05/2021;-10;avoir");
}

TEST_F(LedgerMutationsTest, PaymentValuesAreConvertedAndStoredAsText) {
    LoadLedger({{"0123", {{"FA12345", "due", "01/03/2019", "1000", {}}}}});
    // The date is padded to 05/03/2019 and the amount rounded to two decimals with a comma,
    // 100,46. The dot, dash and equals sign of the note must come back unchanged.
    EXPECT_EQ(Request("ADDPAIEMENT", "FA12345;5/3/2019;100.456;virement n.2 - reste=0"), "");
    EXPECT_EQ(Request("GRILLEPAIEMENTS", "FA12345"), "FA12345;1;05/03/2019;100,46;virement n.2 - reste=0");
    EXPECT_EQ(Status("FA12345"), "partiel");
}

TEST_F(LedgerMutationsTest, TheSmallestFreeIndexIsGivenAgain) {
    LoadLedger({{"0123",
                 {{"FA12345",
                   "partiel",
                   "01/03/2019",
                   "1000",
                   {{"1", "02/03/2019", "100"}, {"2", "03/03/2019", "100"}, {"3", "04/03/2019", "100"}}}}}});
    // This path selects no single payment, so Get returns the indexes of them all, joined by
    // semicolons in stored order.
    const std::string indexes = FacturePath("0123", "FA12345") + ".paiements.paiement.index";
    Request("SUPPRPAIEMENT", "FA12345;2");
    EXPECT_EQ(fStore->Get(indexes), "1;3");
    Request("ADDPAIEMENT", "FA12345;05/03/2019;50;");
    // The freed index 2 is reused, but the new payment goes to the end: the order is by insertion,
    // not by index. With no gap left, the next payment gets 4.
    EXPECT_EQ(fStore->Get(indexes), "1;3;2");
    Request("ADDPAIEMENT", "FA12345;06/03/2019;50;");
    EXPECT_EQ(fStore->Get(indexes), "1;3;2;4");
    // Rows follow the stored order. Each ends with an empty note, hence the two semicolons between
    // rows and the single one at the end.
    EXPECT_EQ(Request("GRILLEPAIEMENTS", "FA12345"), "FA12345;1;02/03/2019;100;;FA12345;3;04/03/2019;100;;"
                                                     "FA12345;2;05/03/2019;50;;FA12345;4;06/03/2019;50;");
}

TEST_F(LedgerMutationsTest, RejectedRequestsLeaveTheLedgerUntouched) {
    // FA30000 is held by two clients, so its number alone does not identify an invoice, and the
    // requests below that use it must change nothing.
    const std::vector<TClientData> ledger = {
        {"0123", {{"FA12345", "partiel", "01/03/2019", "1000", {{"1", "02/03/2019", "100", "cheque"}}}}},
        {"0456", {{"FA30000", "due", "04/05/2021", "10", {}}}},
        {"0789", {{"FA30000", "due", "05/05/2021", "20", {}}}},
    };
    LoadLedger(ledger);
    const struct {
        std::string id;
        std::string msg;
        // Whether the dispatcher's check refuses it, with an error; the others are dropped silently.
        bool reported;
    } cases[] = {
        {"ADDPAIEMENT", "FA12345;31/02/2019;100;x", false},
        {"ADDPAIEMENT", "FA12345;;100;x", false},
        {"ADDPAIEMENT", "FA12345;05/03/2019;abc;x", false},
        {"ADDPAIEMENT", "FA12345;05/03/2019;;x", false},
        // The check trims blanks; the number itself must not carry any.
        {"ADDPAIEMENT", " FA12345;05/03/2019;100;x", false},
        {"ADDPAIEMENT", "FA99999;05/03/2019;100;x", false},
        {"ADDPAIEMENT", "FA30000;05/03/2019;100;x", false},
        {"ADDPAIEMENT", "AV123;05/03/2019;100;x", true},
        {"SUPPRPAIEMENT", "FA12345;9", false},
        {"SUPPRPAIEMENT", "FA12345;-1", false},
        {"SUPPRPAIEMENT", "FA30000;1", false},
        {"SUPPRPAIEMENT", "FA99999;1", false},
        {"SUPPRPAIEMENT", "FA12345;x", true},
        {"SUPPRPAIEMENT", "FA12345", true},
        {"SUPPRFACTURE", "FA99999", false},
        {"SUPPRFACTURE", "FA30000", false},
        {"SUPPRFACTURE", "FA12345;1", true},
    };
    // The ledger is loaded once for all cases, so each one also relies on the earlier ones having
    // changed nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + ";" + c.msg);
        // Without this, the count below would include messages from earlier cases.
        fMessages.Clear();
        // The reply is empty even for a reported refusal; only the message count tells the two
        // kinds apart.
        EXPECT_EQ(Request(c.id, c.msg), "");
        EXPECT_EQ(LedgerFile(), LedgerXml(ledger));
        EXPECT_EQ(fMessages.Shown().size(), c.reported ? 1U : 0U);
    }
    EXPECT_EQ(fGridRefreshes, std::vector<std::string>{});
}

TEST_F(LedgerMutationsTest, AddFactureStoresItsFieldsAsReceived) {
    const TClientData client0123 = {"0123", {{"FA10001", "due", "01/05/2021", "100", {}}}};
    LoadLedger({client0123});
    fClients->StoreClientsDatas(ClientBase);
    // Client 0789 is in the client base but has no invoice yet, and so has no grid row.
    ASSERT_EQ(GridRow("0789"), "");

    // A new client, with the path characters of its company name and amount kept.
    EXPECT_EQ(Request("ADDFACTURE", "FA10009;01/06/2021;0789;PHARMA S.A. - RUE=1;1250.50"), "");
    const TClientData client0789 = {"0789",
                                    {{"FA10009", "due", "01/06/2021", "1250.50", {}, "PHARMA S.A. - RUE=1"}}};
    EXPECT_EQ(LedgerFile(), LedgerXml({client0123, client0789}));
    // The grid shows the debt without decimals, while the ledger keeps 1250.50 as sent.
    EXPECT_EQ(GridDebt("0789"), "1250");
    EXPECT_EQ(Request("INFOCOMPTAFACTURE", "FA10009"),
              "0789;FA10009;PHARMA S.A. - RUE=1;01/06/2021;1250.50;due");

    // An existing client gets it after its other invoices.
    EXPECT_EQ(Request("ADDFACTURE", "FA10002;02/06/2021;0123;SOCIETE;50"), "");
    TClientData grown0123 = client0123;
    grown0123.Factures.push_back({"FA10002", "due", "02/06/2021", "50", {}});
    EXPECT_EQ(LedgerFile(), LedgerXml({grown0123, client0789}));
    // The invoice of 50 adds to the 100 already due.
    EXPECT_EQ(GridDebt("0123"), "150");

    // Already held by another client: nothing is added; the holder's row is refreshed.
    EXPECT_EQ(Request("ADDFACTURE", "FA10001;03/06/2021;0789;AUTRE;60"), "");
    EXPECT_EQ(LedgerFile(), LedgerXml({grown0123, client0789}));
    // The third entry is 0123, the holder of FA10001, although the request named 0789.
    EXPECT_EQ(fGridRefreshes, (std::vector<std::string>{"0789", "0123", "0123"}));
}

// A backslash at the end of a value would escape the separator after it in the path; it is escaped
// itself, so such a code names one client and the value comes back as it was sent.
TEST_F(LedgerMutationsTest, ABackslashInAValueStaysInTheValue) {
    LoadLedger(std::vector<TClientData>{});
    // Once the C++ escapes are read, the client code and the company name each end in one
    // backslash, right before a separator.
    EXPECT_EQ(Request("ADDFACTURE", "FA77777;01/01/2024;0101\\;X\\;100"), "");
    EXPECT_EQ(LedgerFile(), LedgerXml({{"0101\\", {{"FA77777", "due", "01/01/2024", "100", {}, "X\\"}}}}));
    EXPECT_EQ(fStore->Get(FacturePath("0101\\", "FA77777") + ".montant_ttc", 1), "100");
    EXPECT_EQ(fStore->Get(FactureOwnerPath("FA77777"), 1), "0101\\");
}

TEST_F(LedgerMutationsTest, TheLastInvoiceTakesItsClientAlong) {
    const TClientData client0456 = {"0456", {{"FA20001", "due", "04/05/2021", "10", {}}}};
    LoadLedger({{"0123",
                 {{"FA10001", "due", "01/05/2021", "100", {}},
                  {"FA10002", "partiel", "02/05/2021", "100", {{"1", "03/05/2021", "40", "cheque"}}}},
                 "relancer en mai"},
                client0456});
    fClients->StoreClientsDatas(ClientBase);
    // 100 due on FA10001 plus 100 - 40 = 60 on FA10002.
    ASSERT_EQ(GridDebt("0123"), "160");

    EXPECT_EQ(Request("SUPPRFACTURE", "FA10002"), "");
    // The client and its note stay as long as one invoice remains.
    EXPECT_EQ(
        LedgerFile(),
        LedgerXml({{"0123", {{"FA10001", "due", "01/05/2021", "100", {}}}, "relancer en mai"}, client0456}));
    EXPECT_EQ(GridDebt("0123"), "100");
    // An invoice no longer in the ledger is answered with the del mark.
    EXPECT_EQ(Request("UPDATEGRILLEFACTURES", "FA10002"), "FA10002;del");

    EXPECT_EQ(Request("SUPPRFACTURE", "FA10001"), "");
    EXPECT_EQ(LedgerFile(), LedgerXml({client0456}));
    EXPECT_EQ(GridRow("0123"), "");
    // The note went with the client, so the reply carries only the client code.
    EXPECT_EQ(Request("GETNOTECLIENT", "0123"), "0123;");
    // Unlike removing a payment, removing an invoice refreshes the client's row, even when that
    // row disappears.
    EXPECT_EQ(fGridRefreshes, (std::vector<std::string>{"0123", "0123"}));
}
