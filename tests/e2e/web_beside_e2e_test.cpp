// A browser beside a workstation's long report: its short reads are answered in between, as another
// workstation's are, and its change waits for the report's end.
#include <QUdpSocket>
#include <regex>

#include "e2e/web_e2e_fixture.h"
#include "support/ledger_builder.h"

namespace {

// Enough invoices for the due-date list to run a good while in the tests' build.
constexpr int Clients = 2000;
constexpr int FacturesPerClient = 10;

std::string LargeLedger() {
    std::vector<TClientData> clients;
    int facture = 10000;
    for (int c = 1; c <= Clients; ++c) {
        char code[8];
        std::snprintf(code, sizeof code, "%04d", c);
        TClientData client{code, {}};
        for (int f = 0; f < FacturesPerClient; ++f, ++facture) {
            client.Factures.push_back({"FA" + std::to_string(facture), "due", "05/03/2019", "100", {}});
        }
        clients.push_back(std::move(client));
    }
    return LedgerXml(clients);
}

const std::string ClientFile = "Code;Societe;Adresse;Ville;Pays;Telephone1;Telephone2;Email\n"
                               "0001;PHARMACIE DU CENTRE;BP 1205 AKWA;DOUALA;CAMEROUN;+237 1;;\n";

// The position of the first log line from From on that matches Pattern; the log's size when none does.
size_t LineOf(const std::vector<std::string>& Log, const std::string& Pattern, size_t From = 0) {
    const std::regex pattern(Pattern);
    for (size_t i = From; i < Log.size(); ++i) {
        if (std::regex_search(Log[i], pattern)) {
            return i;
        }
    }
    return Log.size();
}

class WebBesideE2ETest : public TWebE2EFixture {
protected:
    void SetUp() override { StartWithWeb(LargeLedger(), ClientFile); }
};

} // namespace

TEST_F(WebBesideE2ETest, ABrowsersReadIsAnsweredDuringAWorkstationsLongReportItsChangeAfterIt) {
    auto browser = SignedIn("amina", AminaPassword);
    // Sent at once, as the communicator would on its next tick; its reply is not awaited.
    QUdpSocket workstation;
    for (const std::string& datagram : CutMessage("", "LISTEFACTURESPARECHEANCE")) {
        workstation.writeDatagram(datagram.data(), static_cast<qint64>(datagram.size()),
                                  QHostAddress::LocalHost, fComptaPort);
    }
    // Once the report runs (the request log says it did), the browser asks for a client, then pays.
    QThread::msleep(50);
    const THttpReply client = browser->Call("GET", "/api/clients/0001");
    ASSERT_EQ(client.Status, 200) << client.Body;
    EXPECT_EQ(client.Member("code"), "0001");
    const THttpReply added =
        browser->Call("POST", "/api/paiements",
                      R"({"facture": "FA10000", "date": "2024-05-01", "montant": 10, "note": "x"})");
    EXPECT_EQ(added.Status, 201) << added.Body;
    ASSERT_TRUE(Request("test"));
    StopServerAndExpectCleanExit();

    const std::vector<std::string> log = Lines(ReadWholeFile("Data/logsKestrune_Server.txt"));
    const size_t report = LineOf(log, " -- ID LISTEFACTURESPARECHEANCE ");
    // The report's reply starts with a due date; the client's reads answer with codes.
    const size_t reportReply = LineOf(log, " -- Debut de Reponse : [0-9]{2}/", report);
    const size_t read = LineOf(log, "utilisateur amina -- ID LIGNEGRILLECLIENTS MSG 0001", report);
    const size_t readReply = LineOf(log, " -- Reponse : 0001;", read);
    const size_t change = LineOf(log, "utilisateur amina -- ID ADDPAIEMENT ");
    std::string joined;
    for (const std::string& line : log) {
        joined += line.substr(0, 120) + "\n";
    }
    ASSERT_LT(reportReply, log.size()) << joined;
    EXPECT_LT(readReply, reportReply) << "the browser's read waited for the report's end\n" << joined;
    EXPECT_GT(change, reportReply) << "the browser's change did not wait for the report's end";
    EXPECT_LT(change, log.size());
}
