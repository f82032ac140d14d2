/*
 * Runs the real server as a separate process and checks whom it listens to. The test holds the
 * socket that the settings name as the clients server, answers the server's request for the client
 * base from it, then speaks to the server from other loopback sockets. The server runs on its own
 * time, so each step waits for a reply or a trace line before the next check relies on it. The
 * ledger file is read only after the server has ended.
 */
#include "e2e/server_e2e_fixture.h"
#include "support/ledger_builder.h"

namespace {

// A socket of the test at Address: one datagram to the server, and the first datagram back within
// WaitMs, if any.
struct TLoopbackSocket {
    // Port 0 lets the system choose a free port. A constructor returns nothing, so the result of
    // the bind is kept in Bound for the test to assert.
    explicit TLoopbackSocket(const char* Address) { Bound = Socket.bind(QHostAddress(Address), 0); }

    void Send(const std::string& Datagram, const QHostAddress& To, uint16_t Port) {
        Socket.writeDatagram(Datagram.data(), static_cast<qint64>(Datagram.size()), To, Port);
    }
    std::optional<std::string> Receive(int WaitMs) {
        // A datagram that is already queued is taken without waiting.
        if (!Socket.hasPendingDatagrams() && !Socket.waitForReadyRead(WaitMs)) {
            return std::nullopt;
        }
        // Kept whole, so that a test can answer the address and port it came from; the next
        // Receive overwrites it.
        LastSender = Socket.receiveDatagram();
        return Text(LastSender.data());
    }
    // Returns the next datagram to arrive without matching it to the request, so a late reply to
    // an earlier Ask would be taken for this one's.
    std::optional<std::string> Ask(const std::string& Datagram, uint16_t Port,
                                   int WaitMs = ProgramDeadlineMs) {
        Send(Datagram, QHostAddress::LocalHost, Port);
        return Receive(WaitMs);
    }

    QUdpSocket Socket;
    QNetworkDatagram LastSender;
    bool Bound = false;
};

const std::string Base = "GRILLECLIENTSPOURKESTRUNE;0001;PHARMACIE DU CENTRE;BP 1205;DOUALA;CAMEROUN;;;";
// 1250.40 less the 500 paid leaves 750.40, which the grid shows as 750.
const std::string Grid = "GRILLECLIENTS;0001;CENTRE;750;DOUALA;CAMEROUN";

} // namespace

// The test plays the clients server, so that it knows the port the server asks it from. Only the
// workstation admitted by PostesAutorises is served, and only the clients server asked feeds the
// client base.
TEST(AccessE2ETest, OnlyTheAdmittedWorkstationAndTheClientsServerAreHeard) {
    TQtApplicationForTests qt;
    TScopedWorkDir dir;
    std::filesystem::create_directory("Data");
    WriteWholeFile("Data/Paiements.xml", LedgerXml({{"0001",
                                                     {{"FA00001",
                                                       "partiel",
                                                       "05/03/2019",
                                                       "1250.40",
                                                       {{"1", "20/04/2019", "500", "virement"}},
                                                       "PHARMACIE DU CENTRE"}},
                                                     "relancer en mai"}}));
    // Bound before the server starts, as its port goes into the settings and the server's first
    // request must find it open.
    TLoopbackSocket clientsServer("127.0.0.1");
    const uint16_t comptaPort = FreeUdpPort();
    WriteSettings(comptaPort, clientsServer.Socket.localPort(), "PostesAutorises=127.0.0.1\n");
    QProcess server;
    server.setWorkingDirectory(QString::fromStdString(dir.Path().string()));
    server.start(KESTRUNE_SERVER_PATH, {"--headless"});
    ASSERT_TRUE(server.waitForStarted(ProgramDeadlineMs));
    const auto stop = [&] {
        server.terminate();
        return ExitCodeOf(server);
    };

    ASSERT_EQ(clientsServer.Receive(ProgramDeadlineMs), "GRILLECLIENTSPOURKESTRUNE;");
    const QHostAddress baseAsker = clientsServer.LastSender.senderAddress();
    const auto baseAskerPort = static_cast<uint16_t>(clientsServer.LastSender.senderPort());
    clientsServer.Send(Base, baseAsker, baseAskerPort);
    TLoopbackSocket workstation("127.0.0.1");
    const QDeadlineTimer deadline(ProgramDeadlineMs);
    std::optional<std::string> grid;
    // The base is handled in the other process, so the first grids may come without it; the
    // question is repeated every 50 ms until the row is complete.
    while ((grid = workstation.Ask("GRILLECLIENTS;", comptaPort)) != Grid && !deadline.hasExpired()) {
        QThread::msleep(50);
    }
    ASSERT_EQ(grid, Grid);

    // A base of someone else's, to the very socket that asked for it, from another port.
    TLoopbackSocket forger("127.0.0.1");
    forger.Send("GRILLECLIENTSPOURKESTRUNE;0001;PHARMACIE PIRATE;X;LAGOS;NIGERIA;;;", baseAsker,
                baseAskerPort);
    // The refusal in the trace shows that the datagram has been handled; without this wait, an
    // unchanged grid would prove nothing.
    ASSERT_TRUE(TraceFileHolds("qui n'est pas le serveur de clients"));
    EXPECT_EQ(workstation.Ask("GRILLECLIENTS;", comptaPort), Grid);

    // Also an address of this machine, but not the one in PostesAutorises.
    TLoopbackSocket outsider("127.0.0.2");
    ASSERT_TRUE(outsider.Bound);
    outsider.Send("test", QHostAddress::LocalHost, comptaPort);
    outsider.Send("SETNOTECLIENT;0001;pirate", QHostAddress::LocalHost, comptaPort);
    EXPECT_TRUE(TraceFileHolds("datagramme refuse de 127.0.0.2:"));
    EXPECT_EQ(outsider.Receive(1000), std::nullopt);
    // The first note is still there, so the outsider's change had no effect; the same command from
    // the admitted address then replaces it.
    EXPECT_EQ(workstation.Ask("GETNOTECLIENT;0001", comptaPort), "GETNOTECLIENT;0001;relancer en mai");
    EXPECT_EQ(workstation.Ask("SETNOTECLIENT;0001;du poste", comptaPort), "SETNOTECLIENT;ok");

    EXPECT_EQ(stop(), 0) << Text(server.readAllStandardError());
    const std::string ledger = ReadWholeFile("Data/Paiements.xml");
    EXPECT_NE(ledger.find("du poste"), std::string::npos) << ledger;
    EXPECT_EQ(ledger.find("pirate"), std::string::npos) << ledger;
}
