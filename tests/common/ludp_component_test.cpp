/*
 * Sends real datagrams over loopback and checks what the component returns for each outcome. A
 * test makes the Qt application first, then a peer bound to a port of the system's choosing, whose
 * number goes to Connect or SendTo; the text is then read back from the peer.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include "ludp_component.h"
#include "support/qt_application.h"

namespace {

// A loopback socket standing for the peer, and the port it listens on.
struct TLoopbackPeer {
    // Port 0 lets the system pick a free port, so the test cannot clash with one already in use.
    TLoopbackPeer() { Socket.bind(QHostAddress::LocalHost, 0); }
    std::string Received() {
        // Waits at most five seconds; a lost datagram then shows as "(nothing)" in the failed
        // comparison instead of hanging the test.
        if (!Socket.hasPendingDatagrams() && !Socket.waitForReadyRead(5000)) {
            return "(nothing)";
        }
        return Socket.receiveDatagram().data().toStdString();
    }
    uint16_t Port() const { return Socket.localPort(); }
    QUdpSocket Socket;
};

} // namespace

TEST(QtUdpComponent, SendsReportEachFailureByItsCause) {
    TQtApplicationForTests qt;
    TLoopbackPeer peer;
    TQtUdpComponent component;
    EXPECT_EQ(component.Send("x"), SendNotConnected);
    ASSERT_TRUE(component.Connect("127.0.0.1", peer.Port()));
    const struct {
        std::string Data;
        TUdpPeer To;
        int Expected;
    } cases[] = {
        {std::string(MaxUdpPayload + 1, 'x'), {"127.0.0.1", peer.Port()}, SendTooLong},
        {"x", {"not an address", peer.Port()}, SendInvalidAddress},
        {"x", {"127.0.0.1", 0}, SendInvalidAddress},
        {"hello", {"127.0.0.1", peer.Port()}, 5},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.To.Address + ":" + std::to_string(row.To.Port));
        EXPECT_EQ(component.SendTo(row.Data, row.To), row.Expected);
    }
    // The first datagram waiting is the last row's, so the oversized one sent to the same port
    // never went out.
    EXPECT_EQ(peer.Received(), "hello");
}

// The resolver answers through the event loop: Connect returns at once, and the socket is
// connected once the name is known.
TEST(QtUdpComponent, HostNameIsResolvedWithoutWaiting) {
    TQtApplicationForTests qt;
    TLoopbackPeer peer;
    TQtUdpComponent component;
    // False here means not connected yet; Resolving tells a pending lookup from a failed one.
    EXPECT_FALSE(component.Connect("localhost", peer.Port()));
    EXPECT_TRUE(component.Resolving());
    EXPECT_FALSE(component.Connected());
    const QDeadlineTimer deadline(10000);
    while (!component.Connected() && !deadline.hasExpired()) {
        // The lookup's answer is delivered only while events are processed, so sleeping here
        // instead would never connect.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    ASSERT_TRUE(component.Connected());
    EXPECT_FALSE(component.Resolving());
    EXPECT_EQ(component.Send("hello"), 5);
    EXPECT_EQ(peer.Received(), "hello");
}

TEST(QtUdpComponent, ListensOnlyOnANumericAddress) {
    TQtApplicationForTests qt;
    TQtUdpComponent component;
    EXPECT_FALSE(component.Listen(0, "localhost"));
    EXPECT_FALSE(component.Listen(0, "300.1.2.3"));
    EXPECT_TRUE(component.Listen(0, "127.0.0.1"));
}
