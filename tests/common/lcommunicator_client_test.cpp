/*
 * Drives the client side of the datagram protocol on a fake socket, with no network and no real
 * clock. A request goes into a queue, which the timer, a received datagram or a can-send event
 * empties; a reply comes back through the socket, is reassembled if it was cut, and reaches a
 * callback that records it. The tests move time and the socket's state by hand, then compare the
 * datagrams sent, the replies recorded and the messages traced.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "lcommunicator_unit.h"
#include "support/captured_messages.h"
#include "support/fake_udp_component.h"

namespace {

const TUdpPeer ClientsServer{"10.0.0.5", 4100};

// Length counts bytes, not characters: at 45000 the text ends between the two bytes of an "é". The
// separators and the word "partiel" in the body check that a reassembled message is not parsed
// again as a header.
std::string MessageOfLength(size_t Length) {
    std::string text = "123456789";
    while (text.size() < Length) {
        text += "é;partiel;";
    }
    return text.substr(0, Length);
}

using TReply = std::pair<std::string, std::string>;

// A client on a fake socket with a clock of the test's own; the callback records each reply.
class ClientCommunicatorTest : public testing::Test {
protected:
    // The client reads its ticks from fTicks, so a test sets the exact duration of a request. The
    // lambdas hold the fixture, which must therefore outlive the client.
    std::unique_ptr<TClientCommunicator> MakeClient(TFakeUdpComponent& Socket, const std::string& TimesFile) {
        auto client = std::make_unique<TClientCommunicator>(
            Socket, ClientsServer.Address, ClientsServer.Port,
            [this](const std::string& Id, const std::string& Msg) { fReplies.emplace_back(Id, Msg); },
            TimesFile);
        client->TickCount = [this] { return fTicks; };
        return client;
    }

    // Order holds chunk numbers from 1, as they stand in the datagrams. A number may be left out,
    // repeated or moved to simulate loss, duplication and disorder.
    void DeliverChunks(const std::string& Msg, const std::string& Id, const std::vector<int>& Order) {
        const std::vector<std::string> datagrams = CutMessage(Msg, Id);
        for (int k : Order) {
            fSocket.Deliver(datagrams.at(static_cast<size_t>(k - 1)), ClientsServer);
        }
    }

    TQtApplicationForTests fQt;
    TCapturedMessages fTrace;
    uint32_t fTicks = 1000;
    std::vector<TReply> fReplies;
    TFakeUdpComponent fSocket;
    // Declared last, so that it is built after the socket, clock and reply list it uses, and
    // destroyed before them.
    std::unique_ptr<TClientCommunicator> fClient = MakeClient(fSocket, "");
};

} // namespace

TEST_F(ClientCommunicatorTest, RequestIsTracedQueuedAndLeavesAtTheNextTick) {
    // The message is the first argument and the id the second, while the datagram carries the id
    // first.
    fClient->SendWithLengthManagement("", "GRILLECLIENTSPOURKESTRUNE");
    EXPECT_TRUE(fSocket.Sent.empty());
    EXPECT_EQ(fTrace.Form().Trace_Memo.back(), "Envoi Requete ID GRILLECLIENTSPOURKESTRUNE Message");
    EXPECT_EQ(fTrace.Form().Labels[1], "GRILLECLIENTSPOURKESTRUNE");
    fClient->ClientOnTimer();
    EXPECT_EQ(fSocket.Sent,
              (std::vector<TFakeUdpComponent::TSent>{{"GRILLECLIENTSPOURKESTRUNE;", ClientsServer}}));
}

TEST_F(ClientCommunicatorTest, EmptyIdIsReplacedByTenLettersFromAToY) {
    fClient->SendWithLengthManagement("x", "");
    // The trace shows neither the empty id nor the one generated in its place.
    EXPECT_EQ(fTrace.Form().Trace_Memo.back(), "Envoi Requete ID Message x");
    fClient->ClientOnTimer();
    ASSERT_EQ(fSocket.Sent.size(), 1u);
    EXPECT_TRUE(std::regex_match(fSocket.Sent[0].Data, std::regex("[A-Y]{10};x"))) << fSocket.Sent[0].Data;

    // 1000 ids make 10000 draws from 25 letters, so a letter that can be drawn is practically
    // certain to turn up; 25 distinct letters from A to Y leave no room for Z.
    std::set<char> letters;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = fClient->NewReqId();
        ASSERT_EQ(id.size(), 10u);
        letters.insert(id.begin(), id.end());
    }
    EXPECT_EQ(letters.size(), 25u);
    EXPECT_EQ(*letters.begin(), 'A');
    EXPECT_EQ(*letters.rbegin(), 'Y');
}

TEST_F(ClientCommunicatorTest, LongRequestLeavesInABurst) {
    const std::string request = MessageOfLength(45000);
    fClient->SendWithLengthManagement(request, "LONG");
    // The three chunks leave within the call itself, without a timer tick, whereas a request of
    // one datagram waits in the queue.
    EXPECT_EQ(fSocket.SentData(), CutMessage(request, "LONG"));
    EXPECT_EQ(fClient->PendingCount(), 0u);
}

// The first ';' ends the id for whoever reads the datagram: "A;B;m" reads as id A with message
// "B;m". The client reports it but does not hold the request back.
TEST_F(ClientCommunicatorTest, IdWithSeparatorIsReportedAndSentAnyway) {
    fClient->SendWithLengthManagement("m", "A;B");
    fClient->ClientOnTimer();
    EXPECT_EQ(fTrace.Errors(),
              std::vector<std::string>{"TClientCommunicator.SendWithLengthManagement : Id ne doit "
                                       "pas contenir de point virgule"});
    EXPECT_EQ(fSocket.SentData(), std::vector<std::string>{"A;B;m"});
}

// The lengths sit around the cut: 20000 bytes still fit one datagram, 20001 need two, and 40000
// make three, the last one empty. The client keeps chunks that arrive before chunk 1, and a
// repeated chunk 1 does not discard chunk 2, so the order 1, 2, 1, 3 completes; the server treats
// both cases differently.
TEST_F(ClientCommunicatorTest, RepliesAreReassembledInAnyOrder) {
    const struct {
        size_t Length;
        std::vector<int> Order;
    } cases[] = {
        {0, {1}},           {20000, {1}},       {20001, {1, 2}},    {20001, {2, 1}},
        {40000, {3, 1, 2}}, {45000, {3, 1, 2}}, {45000, {1, 2, 3}}, {45000, {1, 2, 1, 3}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message()
                     << row.Length << " bytes, order " << testing::PrintToString(row.Order));
        fReplies.clear();
        const std::string reply = MessageOfLength(row.Length);
        DeliverChunks(reply, "REP", row.Order);
        EXPECT_EQ(fReplies, (std::vector<TReply>{{"REP", reply}}));
    }
}

TEST_F(ClientCommunicatorTest, BadChunksAndCountsAreDroppedSilently) {
    const std::string reply = MessageOfLength(45000);
    // The bad chunk arrives in the middle of a reassembly: it must neither fill a slot nor cost
    // the chunks already received.
    for (const std::string bad : {"0", "4", "x"}) {
        SCOPED_TRACE(bad);
        fReplies.clear();
        DeliverChunks(reply, "REP", {1});
        fSocket.Deliver("partiel;" + bad + ";3;REP;junk", ClientsServer);
        DeliverChunks(reply, "REP", {2, 3});
        EXPECT_EQ(fReplies, (std::vector<TReply>{{"REP", reply}}));
    }
    for (const std::string count : {"3357", "0", "-1", "x"}) {
        fSocket.Deliver("partiel;2;" + count + ";REP;x", ClientsServer);
    }
    // A message of one chunk is complete at once; its arrival shows that the refused counts before
    // it left nothing behind that blocks the same id.
    fSocket.Deliver("partiel;1;1;REP;done", ClientsServer);
    EXPECT_EQ(fReplies.back(), (TReply{"REP", "done"}));
    EXPECT_TRUE(fTrace.Errors().empty());
}

TEST_F(ClientCommunicatorTest, ChunkWhosePartExceedsTheChunkSizeIsRefusedWithItsReassembly) {
    const std::string reply = MessageOfLength(45000);
    DeliverChunks(reply, "REP", {1, 2});
    // One byte above the limit is enough. Unlike a bad number, which is skipped, an oversized part
    // discards the whole reassembly, so the genuine chunk 3 sent afterwards finds nothing to
    // complete.
    fSocket.Deliver("partiel;3;3;REP;" + std::string(ChunkSize + 1, 'x'), ClientsServer);
    EXPECT_EQ(
        fTrace.Errors(),
        std::vector<std::string>{"TClientCommunicator.OnRe: morceau refuse : partie de 20001 octets, au plus "
                                 "20000"});
    DeliverChunks(reply, "REP", {3});
    EXPECT_TRUE(fReplies.empty()) << "the chunks before the refused one went with it";
}

TEST_F(ClientCommunicatorTest, EveryDatagramReceivedLetsOneQueuedDatagramOut) {
    fClient->SendWithLengthManagement("1", "R1");
    fClient->SendWithLengthManagement("2", "R2");
    // "ok" has no separator and is no reply, yet it releases R1 just as the real reply after it
    // releases R2; the timer never runs here.
    fSocket.Deliver("ok", ClientsServer);
    fSocket.Deliver("ABC;", ClientsServer);
    EXPECT_EQ(fReplies, (std::vector<TReply>{{"ABC", ""}}));
    EXPECT_EQ(fSocket.SentData(), (std::vector<std::string>{"R1;1", "R2;2"}));
}

TEST_F(ClientCommunicatorTest, ReplyToTheRequestSentLastIsTimed) {
    // The file is out of order on purpose: the times come back sorted by id. REQX also makes sure
    // that REQ is matched as a whole id and not as a prefix.
    WriteWholeFile("times.txt", "REQX;9\nAAA;1\n");
    TFakeUdpComponent socket;
    auto client = MakeClient(socket, "times.txt");
    EXPECT_EQ(client->RequestTimes(), (std::vector<std::string>{"AAA;1", "REQX;9"}));

    client->SendWithLengthManagement("x", "REQ");
    client->ClientOnTimer();
    // Sent at tick 1000 and answered at 1037, hence 37.
    fTicks = 1037;
    socket.Deliver("REQ;r", ClientsServer);
    EXPECT_EQ(client->RequestTimes(), (std::vector<std::string>{"AAA;1", "REQ;37", "REQX;9"}));

    // The tick counter wraps around: only its low 32 bits count.
    fTicks = 4294967290u;
    client->SendWithLengthManagement("x", "REQ");
    client->ClientOnTimer();
    fTicks = 3;
    socket.Deliver("REQ;r", ClientsServer);
    // OTHER is not the request sent last, and BIG left in chunks: both replies are delivered, but
    // neither gets a time.
    socket.Deliver("OTHER;r", ClientsServer);
    client->SendWithLengthManagement(MessageOfLength(45000), "BIG");
    socket.Deliver("BIG;r", ClientsServer);
    EXPECT_EQ(client->RequestTimes(), (std::vector<std::string>{"AAA;1", "REQ;9", "REQX;9"}));
    EXPECT_EQ(fReplies.size(), 4u) << "every reply is delivered, timed or not";

    // The times are written when the client is destroyed, so the file can be read only after this.
    client.reset();
    EXPECT_EQ(ReadWholeFile("times.txt"), "AAA;1\nREQ;9\nREQX;9\n");
}

TEST_F(ClientCommunicatorTest, TimerShowsTheQueueLengthAndSendsOnePerTick) {
    for (const std::string id : {"A", "B", "C", "D", "E"}) {
        fClient->SendWithLengthManagement("", id);
    }
    // The label is set before the tick sends: five ticks show 5 down to 1 while emptying the
    // queue, and a sixth is needed to show 0.
    for (int left = 5; left >= 0; --left) {
        fClient->ClientOnTimer();
        EXPECT_EQ(fTrace.Form().Labels[0], "taille buffer : " + std::to_string(left));
    }
    EXPECT_EQ(fSocket.SentData(), (std::vector<std::string>{"A;", "B;", "C;", "D;", "E;"}));
}

TEST_F(ClientCommunicatorTest, DatagramWithoutRoomStaysAtTheHeadOneThatFailsForGoodIsDropped) {
    fClient->SendWithLengthManagement("y", "X");
    fClient->SendWithLengthManagement("z", "Z");
    for (int tick = 0; tick < 2; ++tick) {
        // A send result set here serves for one send, so it is set again before each tick. Without
        // room, "X;y" keeps its place and Z does not overtake it.
        fSocket.NextSendResult = SendWouldBlock;
        fClient->ClientOnTimer();
    }
    EXPECT_EQ(fClient->PendingCount(), 2u);
    // With no route a retry would not help: the three bytes "X;y" are dropped with a warning,
    // which lets Z leave at the next can-send event.
    fSocket.NextSendResult = SendNoRoute;
    fClient->ClientOnTimer();
    fSocket.OnCanSend();
    EXPECT_EQ(fSocket.SentData(), std::vector<std::string>{"Z;z"});
    EXPECT_EQ(fTrace.Warnings(),
              std::vector<std::string>{"TClientCommunicator: datagramme de 3 octets pour "
                                       "10.0.0.5:4100 abandonne : destination injoignable"});
    EXPECT_TRUE(fTrace.Errors().empty());
}

TEST_F(ClientCommunicatorTest, RequestTooLongForOneDatagramIsRefusedAtTheSource) {
    // The id fills the largest payload, 65507 bytes, and its ';' makes 65508: the request is
    // refused before it enters the queue.
    fClient->SendWithLengthManagement("", std::string(MaxUdpPayload, 'I'));
    EXPECT_EQ(fClient->PendingCount(), 0u);
    EXPECT_EQ(fTrace.Warnings(), std::vector<std::string>{"TClientCommunicator: requete refusee pour "
                                                          "10.0.0.5:4100 : un datagramme de 65508 octets "
                                                          "depasse 65507"});
}

// Unreachable clients server: one error when the outage starts, silent retries every second, the
// requests kept until the connection is back, and a new error only for a new outage.
TEST_F(ClientCommunicatorTest, OneErrorPerOutageAndRequestsWaitForTheConnection) {
    TFakeUdpComponent socket;
    socket.Accept = false;
    auto client = MakeClient(socket, "");
    client->SendWithLengthManagement("", "GRILLECLIENTSPOURKESTRUNE");
    for (int second = 0; second < 10; ++second) {
        for (int tick = 0; tick < 10; ++tick) {
            client->ClientOnTimer();
        }
        client->CheckConnexion();
    }
    EXPECT_EQ(fTrace.Errors(), std::vector<std::string>{"error on connection"});
    // One attempt when the client is built and one for each of the ten checks; the hundred timer
    // ticks attempt none.
    EXPECT_EQ(socket.ConnectCalls, 11);
    EXPECT_TRUE(socket.Sent.empty());

    socket.Accept = true;
    client->CheckConnexion();
    client->ClientOnTimer();
    EXPECT_EQ(socket.SentData(), std::vector<std::string>{"GRILLECLIENTSPOURKESTRUNE;"});

    // The lost binding starts a second outage: its first failed check reports, the next one stays
    // silent.
    socket.Bound = false;
    socket.Accept = false;
    client->CheckConnexion();
    client->CheckConnexion();
    EXPECT_EQ(fTrace.Errors(), (std::vector<std::string>{"error on connection", "error on connection"}));
}

// A host name being looked up is not yet a failure; no new lookup starts until it is answered.
TEST_F(ClientCommunicatorTest, HostNameBeingLookedUpIsNotConnectedWithoutError) {
    TFakeUdpComponent socket;
    socket.LookingUp = true;
    auto client = MakeClient(socket, "");
    client->CheckConnexion();
    client->CheckConnexion();
    // The one call comes from building the client; the two checks meanwhile start nothing.
    EXPECT_EQ(socket.ConnectCalls, 1);
    EXPECT_FALSE(client->IsConnected());
    EXPECT_TRUE(fTrace.Errors().empty());

    socket.LookingUp = false;
    socket.Accept = false;
    client->CheckConnexion();
    EXPECT_EQ(fTrace.Errors(), std::vector<std::string>{"error on connection"});
}

// Only the clients server asked may feed the callback: a base sent from another port or another
// address is refused and counted, with one warning per sender.
TEST_F(ClientCommunicatorTest, RepliesFromAnyoneButTheServerAreRefused) {
    const std::string base = "GRILLECLIENTSPOURKESTRUNE;0001;PHARMACIE;;LOME;TOGO;;;";
    fSocket.Deliver(base, {ClientsServer.Address, 4101});
    fSocket.Deliver(base, {"10.0.0.6", ClientsServer.Port});
    fSocket.Deliver(base, {"10.0.0.6", ClientsServer.Port});
    EXPECT_TRUE(fReplies.empty());
    EXPECT_EQ(fClient->Refused().Count(), 3u);
    // The third datagram repeats the second one's sender, so it is counted without a new warning.
    // A different port at the right address is enough to be another sender.
    EXPECT_EQ(fTrace.Warnings().size(), 2u);
    EXPECT_EQ(fTrace.Warnings()[0],
              "TClientCommunicator: datagramme refuse de 10.0.0.5:4101 qui n'est pas le "
              "serveur de clients (1 refuses depuis le demarrage)");

    fSocket.Deliver(base, ClientsServer);
    EXPECT_EQ(fReplies, (std::vector<TReply>{{"GRILLECLIENTSPOURKESTRUNE", "0001;PHARMACIE;;LOME;TOGO;;;"}}));
}
