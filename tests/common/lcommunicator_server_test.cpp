/*
 * Drives the server side of the datagram protocol on a fake socket. A datagram is filtered by
 * sender, answered at once if it is the probe, or reassembled per sender until a request is whole;
 * the callback's answer is then cut and queued for the workstation that asked. Tests call the
 * timer themselves, so they can tell what leaves on arrival from what leaves at each tick. Most
 * compare three things: the requests the callback saw, the datagrams sent, in order, and the
 * errors or warnings traced.
 */
#include <gtest/gtest.h>

#include "lcommunicator_unit.h"
#include "support/captured_messages.h"
#include "support/fake_udp_component.h"

namespace {

// Two senders that differ in address and port: reassemblies and reply queues are kept apart for
// each.
const TUdpPeer WorkstationA{"192.168.1.10", 50001};
const TUdpPeer WorkstationB{"192.168.1.11", 50002};

// A message of Length bytes holding ';' and the word "partiel;", with a two-byte 'é' straddling
// every chunk border.
std::string MessageOfLength(size_t Length) {
    std::string text = "123456789";
    while (text.size() < Length) {
        text += "é;partiel;";
    }
    return text.substr(0, Length);
}

// Number and Count are text so that a test can write values that CutMessage would not produce,
// such as "x" or "-1".
std::string Chunk(const std::string& Number, const std::string& Count, const std::string& Id,
                  const std::string& Part) {
    return "partiel;" + Number + ";" + Count + ";" + Id + ";" + Part;
}

struct TRequest {
    std::string Id;
    std::string Msg;
    std::string Source;
    bool operator==(const TRequest&) const = default;
};

// Found by GoogleTest because it stands in the namespace of its type. It prints the size of the
// message, since a failure would otherwise print up to 45000 bytes.
void PrintTo(const TRequest& Request, std::ostream* Out) {
    *Out << Request.Id << "|" << Request.Msg.size() << " bytes|" << Request.Source;
}

// A server on a fake socket whose callback records each request and answers "re:" + message.
class ServerCommunicatorTest : public testing::Test {
protected:
    // The server is built directly in the caller's variable, not moved there, so what it ties to
    // the socket during construction stays valid.
    TServerCommunicator MakeServer(TFakeUdpComponent& Socket, TServerAccess Access = {}) {
        return TServerCommunicator(
            Socket, 4000,
            [this](const std::string& Id, const std::string& Msg, const std::string& Source, uint16_t) {
                fRequests.push_back({Id, Msg, Source});
                // fReply is looked up at each request, so a test can replace it after the server
                // has been built.
                return fReply(Msg);
            },
            std::move(Access));
    }

    // Every datagram of the message, in the given order of chunk numbers (1-based).
    void DeliverChunks(const std::string& Msg, const std::string& Id, const std::vector<int>& Order,
                       const TUdpPeer& From) {
        const std::vector<std::string> datagrams = CutMessage(Msg, Id);
        for (int k : Order) {
            fSocket.Deliver(datagrams.at(static_cast<size_t>(k - 1)), From);
        }
    }

    // Ends only if the socket takes or finally refuses the datagrams: a socket that kept answering
    // that it has no room would make this loop endless.
    void DrainQueue() {
        while (fServer.PendingCount() > 0) {
            fServer.ServerOnTimer();
        }
    }

    std::string BadChunkError(const std::string& Number) const {
        return QCoreApplication::applicationName().toStdString() +
               " :TServerCommunicator.OnRe: 2eme Champ : " + Number +
               " doit etre un entier compris entre 0 et 2";
    }

    TQtApplicationForTests fQt;
    TCapturedMessages fTrace;
    std::function<std::string(const std::string&)> fReply = [](const std::string& Msg) {
        return "re:" + Msg;
    };
    std::vector<TRequest> fRequests;
    TFakeUdpComponent fSocket;
    // Declared last because its construction uses the socket, and its callback the request list
    // and fReply; it is also destroyed before them.
    TServerCommunicator fServer = MakeServer(fSocket);
};

// Adds the message length as a parameter to the same fixture, so each length runs as a test of its
// own.
class ServerMessageSizeTest : public ServerCommunicatorTest, public testing::WithParamInterface<size_t> {};

} // namespace

TEST_P(ServerMessageSizeTest, RequestIsReassembledAndReplyLeavesAtOnceThenOneDatagramPerTick) {
    const std::string request = MessageOfLength(GetParam());
    // Echoing the request under the same id makes the reply's datagrams equal to the request's, so
    // one list serves for both directions.
    fReply = [](const std::string& Msg) { return Msg; };
    const std::vector<std::string> datagrams = CutMessage(request, "ECHO");
    for (const std::string& datagram : datagrams) {
        fSocket.Deliver(datagram, WorkstationA);
    }
    ASSERT_EQ(fRequests, (std::vector<TRequest>{{"ECHO", request, WorkstationA.Address}}));
    EXPECT_EQ(fSocket.Sent.size(), 1u) << "nothing was waiting: the first datagram leaves at once";
    fServer.ServerOnTimer();
    EXPECT_EQ(fSocket.Sent.size(), 1u) << "the tick right after it lets the workstation rest";
    // For 45000 bytes there are three datagrams: the first left on arrival, tick 1 sent nothing,
    // ticks 2 and 3 send one each. With a single datagram the loop does not run.
    for (size_t tick = 2; tick <= datagrams.size(); ++tick) {
        fServer.ServerOnTimer();
        EXPECT_EQ(fSocket.Sent.size(), tick);
    }
    // One tick more than needed shows that nothing is sent twice.
    fServer.ServerOnTimer();
    EXPECT_EQ(fSocket.SentData(), datagrams);
    for (const auto& sent : fSocket.Sent) {
        EXPECT_EQ(sent.To, WorkstationA);
    }
}

// An empty body, a short one, the longest that goes uncut, the shortest that is cut, an exact
// multiple with its empty last chunk, and an ordinary remainder: 1, 1, 1, 2, 3 and 3 datagrams.
INSTANTIATE_TEST_SUITE_P(Lengths, ServerMessageSizeTest, testing::Values(0, 5, 20000, 20001, 40000, 45000));

// Chunk 1 opens a reassembly, and chunks that come before it are lost: 3, 2, 1 leaves just chunk 1
// stored. A second chunk 1 empties the slots, so 1, 2, 1, 3 lacks chunk 2, while 1, 2, 1, 2, 3
// completes. The client, in contrast, accepts its chunks in any order.
TEST_F(ServerCommunicatorTest, ChunkOneRestartsReassemblyWheneverItArrives) {
    const std::string request = MessageOfLength(45000);
    const struct {
        std::vector<int> Order;
        bool Served;
    } cases[] = {
        {{1, 3, 2}, true},       {{3, 2, 1}, false},    {{2, 3, 1}, false},
        {{2, 3, 1, 2, 3}, true}, {{1, 2, 1, 3}, false}, {{1, 2, 1, 2, 3}, true},
    };
    uint16_t port = 40000;
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::PrintToString(row.Order));
        fRequests.clear();
        // A sender of its own per row: an unfinished reassembly of one row cannot touch the next.
        DeliverChunks(request, "REQ", row.Order, {"10.0.0.1", ++port});
        if (row.Served) {
            EXPECT_EQ(fRequests, (std::vector<TRequest>{{"REQ", request, "10.0.0.1"}}));
        } else {
            EXPECT_TRUE(fRequests.empty());
        }
    }
    EXPECT_TRUE(fTrace.Errors().empty());
}

TEST_F(ServerCommunicatorTest, BadChunkNumberIsReportedAndTheRequestStillCompletes) {
    const std::string request = MessageOfLength(45000);
    // "01" is refused too: the number must be written exactly as the sender writes it, not merely
    // have the right value.
    for (const std::string bad : {"0", "4", "x", "-1", "01"}) {
        SCOPED_TRACE(bad);
        fRequests.clear();
        fTrace.Clear();
        DeliverChunks(request, "REQ", {1}, WorkstationA);
        fSocket.Deliver(Chunk(bad, "3", "REQ", "junk"), WorkstationA);
        // The two missing chunks complete the request, which shows that the bad one was left out
        // without closing the reassembly.
        DeliverChunks(request, "REQ", {2, 3}, WorkstationA);
        EXPECT_EQ(fTrace.Errors(), std::vector<std::string>{BadChunkError(bad)});
        EXPECT_EQ(fRequests, (std::vector<TRequest>{{"REQ", request, WorkstationA.Address}}));
    }
}

// 3356 is the largest count accepted; at 20000 bytes a chunk it stands for 67120000 bytes. A count
// that is no number, such as "abc", raises no error but serves no request either.
TEST_F(ServerCommunicatorTest, ChunkCountOutsideTheBoundsIsRefused) {
    const struct {
        std::string Count;
        bool Refused;
    } cases[] = {{"3357", true}, {"1000000000", true}, {"0", true},
                 {"-3", true},   {"abc", false},       {"3356", false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Count);
        fTrace.Clear();
        fSocket.Deliver(Chunk("1", row.Count, "BIG", "x"), WorkstationA);
        if (row.Refused) {
            EXPECT_EQ(fTrace.Errors(),
                      std::vector<std::string>{"TServerCommunicator.OnRe: nombre de morceaux refuse : " +
                                               row.Count + " doit etre compris entre 1 et 3356"});
        } else {
            EXPECT_TRUE(fTrace.Errors().empty());
        }
    }
    EXPECT_TRUE(fRequests.empty());
}

TEST_F(ServerCommunicatorTest, ChunkWhosePartExceedsTheChunkSizeIsRefusedWithItsReassembly) {
    const std::string request = MessageOfLength(45000);
    const std::string tooLong(ChunkSize + 1, 'x');
    // The second row's id runs on without a ';': all it carries counts as part.
    for (const std::string& bad :
         {Chunk("2", "3", "REQ", tooLong), "partiel;1;3;" + tooLong, Chunk("1", "3", "REQ", tooLong)}) {
        SCOPED_TRACE(bad.substr(0, 16));
        fRequests.clear();
        fTrace.Clear();
        DeliverChunks(request, "REQ", {1}, WorkstationA);
        fSocket.Deliver(bad, WorkstationA);
        // These two are valid, but chunk 1 went with the refused reassembly, so they have nothing
        // to join.
        DeliverChunks(request, "REQ", {2, 3}, WorkstationA);
        EXPECT_EQ(fTrace.Errors(), std::vector<std::string>{"TServerCommunicator.OnRe: morceau refuse de "
                                                            "192.168.1.10:50001 : partie de 20001 octets, "
                                                            "au plus 20000"});
        EXPECT_TRUE(fRequests.empty()) << "the chunks before the refused one went with it";
    }
}

TEST_F(ServerCommunicatorTest, AtMost64UnfinishedRequestsAreKeptAndTheOldestGivesWay) {
    const std::string request = MessageOfLength(45000);
    const auto sender = [](int i) { return TUdpPeer{"10.0.1." + std::to_string(i), 5000}; };
    // Indexes 0 to 64 make 65 senders with one unfinished request each: the last one exceeds the
    // limit and pushes out sender 0, the first to arrive.
    for (int i = 0; i <= 64; ++i) {
        DeliverChunks(request, "REQ", {1}, sender(i));
    }
    EXPECT_EQ(fTrace.Warnings(),
              std::vector<std::string>{"TServerCommunicator: plus de 64 requetes en morceaux "
                                       "inachevees, celle de 10.0.1.0:5000 est abandonnee"});
    // Senders 1 and 64 are the oldest and newest still kept, and both complete. Sender 0 has lost
    // its chunk 1, so chunks 2 and 3 are not enough.
    for (int i : {1, 64, 0}) {
        DeliverChunks(request, "REQ", {2, 3}, sender(i));
    }
    EXPECT_EQ(fRequests,
              (std::vector<TRequest>{{"REQ", request, "10.0.1.1"}, {"REQ", request, "10.0.1.64"}}));
}

TEST_F(ServerCommunicatorTest, SingleDatagramDropsOnlyItsOwnSendersUnfinishedChunks) {
    const std::string request = MessageOfLength(45000);
    DeliverChunks(request, "LONG", {1}, WorkstationA);
    // A whole datagram from the same workstation ends its unfinished request: chunks 2 and 3 of
    // LONG then come too late.
    fSocket.Deliver("OTHER;x", WorkstationA);
    DeliverChunks(request, "LONG", {2, 3}, WorkstationA);
    EXPECT_EQ(fRequests, (std::vector<TRequest>{{"OTHER", "x", WorkstationA.Address}}));

    fRequests.clear();
    DeliverChunks(request, "LONG", {1}, WorkstationA);
    // The same datagram from another workstation leaves A's chunks alone, and LONG completes after
    // it.
    fSocket.Deliver("OTHER;y", WorkstationB);
    DeliverChunks(request, "LONG", {2, 3}, WorkstationA);
    EXPECT_EQ(fRequests, (std::vector<TRequest>{{"OTHER", "y", WorkstationB.Address},
                                                {"LONG", request, WorkstationA.Address}}));
}

// Both use the id REQ, so only the sender tells their chunks apart. The messages differ in length
// and last byte, which would reveal a mixed reassembly; B finishes first and is therefore served
// first.
TEST_F(ServerCommunicatorTest, TwoSendersChunksInterleavedReassembleApart) {
    const std::string requestA = MessageOfLength(45000);
    const std::string requestB = MessageOfLength(41000) + "B";
    DeliverChunks(requestA, "REQ", {1}, WorkstationA);
    DeliverChunks(requestB, "REQ", {1}, WorkstationB);
    DeliverChunks(requestA, "REQ", {2}, WorkstationA);
    DeliverChunks(requestB, "REQ", {2, 3}, WorkstationB);
    DeliverChunks(requestA, "REQ", {3}, WorkstationA);
    EXPECT_EQ(fRequests, (std::vector<TRequest>{{"REQ", requestB, WorkstationB.Address},
                                                {"REQ", requestA, WorkstationA.Address}}));
}

TEST_F(ServerCommunicatorTest, OneWorkstationsLongReplyNeverDelaysAnother) {
    fReply = [](const std::string& Msg) { return Msg == "long" ? MessageOfLength(45000) : "short"; };
    const std::vector<std::string> chunks = CutMessage(MessageOfLength(45000), "GRILLE");
    fSocket.Deliver("GRILLE;long", WorkstationA);
    fServer.ServerOnTimer();
    // B has nothing waiting, so its reply leaves at once although two chunks for A are still
    // queued.
    fSocket.Deliver("PAVE;x", WorkstationB);
    // A reply that finds datagrams waiting for its workstation queues behind them.
    fSocket.Deliver("PAVE;y", WorkstationA);
    DrainQueue();
    EXPECT_EQ(fSocket.Sent, (std::vector<TFakeUdpComponent::TSent>{{chunks[0], WorkstationA},
                                                                   {"PAVE;short", WorkstationB},
                                                                   {chunks[1], WorkstationA},
                                                                   {chunks[2], WorkstationA},
                                                                   {"PAVE;short", WorkstationA}}));
}

TEST_F(ServerCommunicatorTest, EveryWaitingWorkstationGetsOneDatagramPerTick) {
    fReply = [](const std::string&) { return MessageOfLength(45000); };
    // A's first chunk leaves on arrival and the next tick lets A rest; B's first chunk then leaves
    // on arrival too. So in the first tick below B rests and only A is served, in the second both
    // are, and in the third only B has a chunk left.
    fSocket.Deliver("LONG;a", WorkstationA);
    fServer.ServerOnTimer();
    fSocket.Deliver("LONG;b", WorkstationB);
    const std::vector<TUdpPeer> expected[] = {{WorkstationA}, {WorkstationA, WorkstationB}, {WorkstationB}};
    for (const std::vector<TUdpPeer>& tick : expected) {
        // Cleared before each tick, so that the chunks sent on arrival are not counted.
        fSocket.Sent.clear();
        fServer.ServerOnTimer();
        std::vector<TUdpPeer> served;
        for (const auto& sent : fSocket.Sent) {
            served.push_back(sent.To);
        }
        EXPECT_EQ(served, tick);
    }
    EXPECT_EQ(fServer.PendingCount(), 0u);
}

TEST_F(ServerCommunicatorTest, ProbeIsAnsweredAtOnceAheadOfAQueuedReply) {
    fReply = [](const std::string&) { return MessageOfLength(45000); };
    fSocket.Deliver("LONG;x", WorkstationA);
    fServer.ServerOnTimer();
    fSocket.Deliver("test", WorkstationB);
    EXPECT_EQ(fSocket.Sent.back(), (TFakeUdpComponent::TSent{"ok", WorkstationB}));
    // The two remaining chunks for A are still queued: the probe's answer neither waits behind
    // them nor sends one of them.
    EXPECT_EQ(fServer.PendingCount(), 2u);
    EXPECT_EQ(fRequests.size(), 1u) << "the probe never reaches the callback";
}

// The separator decides: "test;" is an ordinary request with the id test, not the probe, and
// "ABC;" has an empty message. Without a ';', "ABC" and "partiel" are dropped without an answer.
TEST_F(ServerCommunicatorTest, EmptyBodiesAndDatagramsWithoutSeparator) {
    fReply = [](const std::string&) { return ""; };
    fSocket.Deliver("ABC;", WorkstationA);
    fSocket.Deliver("test;", WorkstationA);
    fSocket.Deliver("ABC", WorkstationA);
    fSocket.Deliver("partiel", WorkstationA);
    DrainQueue();
    EXPECT_EQ(fRequests,
              (std::vector<TRequest>{{"ABC", "", WorkstationA.Address}, {"test", "", WorkstationA.Address}}));
    EXPECT_EQ(fSocket.SentData(), (std::vector<std::string>{"ABC;", "test;"}));
}

TEST_F(ServerCommunicatorTest, DatagramTheSocketHasNoRoomForIsOfferedAgainWhole) {
    fReply = [](const std::string&) { return MessageOfLength(45000); };
    // The first chunk finds no room on arrival and again at the tick, so all three chunks are
    // still queued, in their order.
    fSocket.NextSendResult = SendWouldBlock;
    fSocket.Deliver("LONG;x", WorkstationA);
    fSocket.NextSendResult = SendWouldBlock;
    fServer.ServerOnTimer();
    EXPECT_TRUE(fSocket.Sent.empty());
    EXPECT_EQ(fServer.PendingCount(), 3u);
    fServer.ServerOnTimer();
    fSocket.OnCanSend();
    EXPECT_EQ(fSocket.Sent.size(), 2u) << "a can-send event lets one more datagram out";
    DrainQueue();
    // Each chunk appears once and in order: the refused attempts neither lost nor duplicated one.
    EXPECT_EQ(fSocket.SentData(), CutMessage(MessageOfLength(45000), "LONG"));
    EXPECT_TRUE(fTrace.Warnings().empty());
}

TEST_F(ServerCommunicatorTest, DatagramThatFailsForGoodIsDroppedAndLaterRepliesStillLeave) {
    fReply = [](const std::string& Msg) { return Msg == "long" ? MessageOfLength(45000) : "re:" + Msg; };
    const std::vector<std::string> chunks = CutMessage(MessageOfLength(45000), "LONG");
    // These failures are final, unlike a lack of room: the first chunk is dropped with one warning
    // naming its size, target and cause, and the two behind it still leave.
    for (const int failure : {SendTooLong, SendNoRoute, SendInvalidAddress, SendFailed}) {
        SCOPED_TRACE(SendFailureText(failure));
        fSocket.Sent.clear();
        fTrace.Clear();
        fSocket.NextSendResult = failure;
        fSocket.Deliver("LONG;long", WorkstationA);
        DrainQueue();
        fSocket.Deliver("PAVE;x", WorkstationB);
        EXPECT_EQ(fSocket.Sent,
                  (std::vector<TFakeUdpComponent::TSent>{
                      {chunks[1], WorkstationA}, {chunks[2], WorkstationA}, {"PAVE;re:x", WorkstationB}}));
        EXPECT_EQ(fTrace.Warnings(),
                  std::vector<std::string>{
                      "TServerCommunicator: datagramme de " + std::to_string(chunks[0].size()) +
                      " octets pour 192.168.1.10:50001 abandonne : " + SendFailureText(failure)});
        EXPECT_TRUE(fTrace.Errors().empty());
    }
}

// An id that runs across the chunks of a request comes back in the reply's one datagram, which no
// network carries: the reply is refused before it queues, and the next request is served.
TEST_F(ServerCommunicatorTest, ReplyTooLongForOneDatagramIsRefusedAtTheSource) {
    // Chunk 1 has no ';' after its number and count, so its whole rest joins the id; the other
    // chunks add 17500 bytes each, and the ';' at the very end closes an id of 70000 bytes with an
    // empty message. The reply would be 70000 + 1 + 3 bytes, the last three for "re:", hence
    // 70004. Each part stays below the chunk limit, so reassembly accepts it.
    const std::string part(17500, 'X');
    fSocket.Deliver("partiel;1;4;" + part, WorkstationA);
    fSocket.Deliver(Chunk("2", "4", "ID", part), WorkstationA);
    fSocket.Deliver(Chunk("3", "4", "ID", part), WorkstationA);
    fSocket.Deliver(Chunk("4", "4", "ID", part + ";"), WorkstationA);
    ASSERT_EQ(fRequests.size(), 1u);
    EXPECT_EQ(fRequests[0].Id.size(), 70000u);
    EXPECT_EQ(fServer.PendingCount(), 0u);
    EXPECT_EQ(fTrace.Warnings(), std::vector<std::string>{"TServerCommunicator: reponse refusee pour "
                                                          "192.168.1.10:50001 : un datagramme de 70004 "
                                                          "octets depasse 65507"});
    fSocket.Deliver("DETTECLIENT;0001", WorkstationB);
    EXPECT_EQ(fSocket.Sent, (std::vector<TFakeUdpComponent::TSent>{{"DETTECLIENT;re:0001", WorkstationB}}));
}

TEST_F(ServerCommunicatorTest, MissingCallbackIsReportedAndAnEmptyReplySent) {
    TFakeUdpComponent socket;
    // Without a callback the request is still answered, with an empty message, and the error is
    // traced.
    TServerCommunicator server(socket, 4000, nullptr);
    socket.Deliver("ABC;x", WorkstationA);
    server.ServerOnTimer();
    EXPECT_EQ(fTrace.Errors(),
              std::vector<std::string>{"TServerCommunicator.OnRe:fOnReceiveCallback est necessaire"});
    EXPECT_EQ(socket.Sent, (std::vector<TFakeUdpComponent::TSent>{{"ABC;", WorkstationA}}));
}

TEST_F(ServerCommunicatorTest, ListensOnEveryInterfaceAndRetriesWhileDown) {
    testing::internal::CaptureStdout();
    { TServerCommunicator up(fSocket, 4000, nullptr); }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Server en ecoute\n");

    TFakeUdpComponent socket;
    // The refused attempt prints nothing, and the constructor does not fail: the server exists
    // unconnected until a check succeeds.
    socket.Accept = false;
    testing::internal::CaptureStdout();
    TServerCommunicator server(socket, 4464, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(server.IsConnected());
    server.CheckConnexion();
    socket.Accept = true;
    server.CheckConnexion();
    server.CheckConnexion();
    // One call from the constructor, one refused check and one accepted check; the last check
    // finds the server listening and does not call again.
    EXPECT_EQ(socket.ListenCalls, (std::vector<std::string>{"0.0.0.0:4464", "0.0.0.0:4464", "0.0.0.0:4464"}));
    EXPECT_TRUE(server.IsConnected());
}

TEST_F(ServerCommunicatorTest, SendersOutsideTheListGetNothingNotEvenTheProbe) {
    TFakeUdpComponent socket;
    TServerCommunicator server = MakeServer(socket, {"192.168.1.2", *TSenderFilter::Parse("192.168.1.0/24")});
    EXPECT_EQ(socket.ListenCalls, std::vector<std::string>{"192.168.1.2:4000"});
    const TUdpPeer outsider{"10.0.0.1", 6000};
    for (const std::string& datagram :
         {std::string("test"), std::string("SETNOTECLIENT;0001;x"), Chunk("1", "1", "GRILLE", "x")}) {
        socket.Deliver(datagram, outsider);
    }
    server.ServerOnTimer();
    EXPECT_TRUE(socket.Sent.empty());
    EXPECT_TRUE(fRequests.empty());
    // The probe, a plain request and a complete one-chunk request are each counted, but the sender
    // is warned about once, at its first datagram, which is why the text says 1.
    EXPECT_EQ(server.Refused().Count(), 3u);
    EXPECT_EQ(fTrace.Warnings(),
              std::vector<std::string>{"TServerCommunicator: datagramme refuse de 10.0.0.1:6000 "
                                       "hors de PostesAutorises (1 refuses depuis le "
                                       "demarrage)"});

    socket.Deliver("test", WorkstationA);
    socket.Deliver("DETTECLIENT;0001", WorkstationA);
    EXPECT_EQ(socket.SentData(), (std::vector<std::string>{"ok", "DETTECLIENT;re:0001"}));
    // Allowed senders leave the count as it was.
    EXPECT_EQ(server.Refused().Count(), 3u);
}
