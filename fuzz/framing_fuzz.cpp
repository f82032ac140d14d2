// The datagram framing and reassembly, through a server communicator and client communicators over
// scripted UDP components (no socket, no event loop). Each input line is one event:
//   "<digit><datagram>"  a raw datagram from workstation 0..9 reaches the server;
//   "W<byte><datagram>"  the same from one of 256 more workstations, enough to exceed any bound on
//                        the reassemblies kept at once;
//   "S<id>;<message>"    the client workstation sends a whole request through its communicator;
//   "T"                  a send tick of the server;  "C" the server's socket has room again;
//   "R"                  the server's socket refuses the next datagram.
// A message "#<n>..." stands for n bytes cycling over what follows the number, so that short inputs
// reach messages of several chunks. The server answers each request with its message expanded the
// same way. Promised, and checked: the server hands on exactly the requests the client sent, and
// every workstation's communicator receives exactly the replies the server gave it, in order.
#include <charconv>
#include <map>
#include <memory>

#include "fuzz_support.h"
#include "lcommunicator_unit.h"
#include "support/fake_udp_component.h"

namespace {

// Long enough for four chunks and a few bytes.
constexpr size_t MaxExpandedSize = 4 * ChunkSize + 8;
const TUdpPeer ClientWorkstation{"10.0.9.1", 5000};

TUdpPeer RawWorkstation(int Number) {
    return {"10.0." + std::to_string(Number / 256) + "." + std::to_string(Number % 256), 5000};
}

std::string Expanded(const std::string& Message) {
    if (Message.empty() || Message[0] != '#') {
        return Message;
    }
    size_t length = 0;
    const char* end = Message.data() + Message.size();
    const auto [rest, error] = std::from_chars(Message.data() + 1, end, length);
    if (error != std::errc() || length > MaxExpandedSize) {
        return Message;
    }
    const std::string pattern = rest == end ? std::string("x") : std::string(rest, end);
    std::string expanded;
    expanded.reserve(length);
    while (expanded.size() < length) {
        expanded += pattern.substr(0, length - expanded.size());
    }
    return expanded;
}

// A message no datagram can carry, as the framing cuts it, is refused by its sender.
bool Sendable(const std::string& Message, const std::string& Id) {
    return LargestDatagram(CutMessage(Message, Id)) <= MaxUdpPayload;
}

struct TExchange {
    std::string Id;
    std::string Message;
    bool operator==(const TExchange&) const = default;
};
using TExchanges = std::vector<TExchange>;

// One workstation: its component and communicator, and the replies it received.
struct TWorkstation {
    TFakeUdpComponent Component;
    TExchanges Received;
    TClientCommunicator Communicator{Component, "10.0.0.1", 4000,
                                     [this](const std::string& Id, const std::string& Msg) {
                                         Received.push_back({Id, Msg});
                                     },
                                     ""};
};

class TNetwork {
public:
    TNetwork() : fServer(fServerComponent, 4000, [this](const auto&... Args) { return Serve(Args...); }) {}

    void Run(const std::string& Line) {
        if (Line.empty()) {
            return;
        }
        const std::string rest = Line.substr(1);
        if (Line[0] >= '0' && Line[0] <= '9') {
            fServerComponent.Deliver(rest, RawWorkstation(Line[0] - '0'));
        } else if (Line[0] == 'W' && !rest.empty()) {
            fServerComponent.Deliver(rest.substr(1),
                                     RawWorkstation(10 + static_cast<unsigned char>(rest[0])));
        } else if (Line[0] == 'S') {
            SendFromClient(rest);
        } else if (Line[0] == 'T') {
            fServer.ServerOnTimer();
        } else if (Line[0] == 'C') {
            fServer.OnCanS();
        } else if (Line[0] == 'R') {
            fServerComponent.NextSendResult = SendWouldBlock;
        }
        DeliverReplies();
    }

    void Check() {
        DrainServer();
        if (fRequests[ClientWorkstation] != fSentByClient) {
            FuzzFailure("the server did not receive the requests the client sent");
        }
        for (auto& [peer, workstation] : fWorkstations) {
            if (workstation->Received != fReplies[peer]) {
                FuzzFailure("workstation " + peer.Address +
                            " did not receive the replies the server gave it");
            }
        }
    }

private:
    std::string Serve(const std::string& Id, const std::string& Msg, const std::string& Address,
                      uint16_t Port) {
        const TUdpPeer sender = fServerComponent.Peer();
        if (sender.Address != Address || sender.Port != Port) {
            FuzzFailure("the request is handed on with another sender address or port");
        }
        fRequests[sender].push_back({Id, Msg});
        std::string reply = Expanded(Msg);
        if (Sendable(reply, Id)) {
            fReplies[sender].push_back({Id, reply});
        }
        return reply;
    }

    TWorkstation& Workstation(const TUdpPeer& Peer) {
        std::unique_ptr<TWorkstation>& workstation = fWorkstations[Peer];
        if (!workstation) {
            workstation = std::make_unique<TWorkstation>();
        }
        return *workstation;
    }

    // The id never holds ';' and never reads as a chunk's first field, as a real workstation's.
    void SendFromClient(const std::string& Request) {
        const size_t separator = Request.find(';');
        const std::string id = "Q" + Request.substr(0, separator);
        const std::string message =
            separator == std::string::npos ? "" : Expanded(Request.substr(separator + 1));
        if (Sendable(message, id)) {
            fSentByClient.push_back({id, message});
        }
        TWorkstation& client = Workstation(ClientWorkstation);
        client.Communicator.SendWithLengthManagement(message, id);
        for (size_t ticks = 0; client.Communicator.PendingCount() > 0; ++ticks) {
            if (ticks > MaxExpandedSize) {
                FuzzFailure("the client does not empty its queue");
            }
            client.Communicator.ClientOnTimer();
        }
        for (const TFakeUdpComponent::TSent& sent : client.Component.Sent) {
            fServerComponent.Deliver(sent.Data, ClientWorkstation);
        }
        client.Component.Sent.clear();
    }

    // What the server sent so far reaches each workstation's communicator, in order.
    void DeliverReplies() {
        for (const TFakeUdpComponent::TSent& sent : fServerComponent.Sent) {
            Workstation(sent.To).Component.Deliver(sent.Data, {"10.0.0.1", 4000});
        }
        fServerComponent.Sent.clear();
    }

    void DrainServer() {
        for (size_t ticks = 0; fServer.PendingCount() > 0; ++ticks) {
            if (ticks > MaxExpandedSize) {
                FuzzFailure("the server does not empty its queues");
            }
            fServer.ServerOnTimer();
        }
        DeliverReplies();
    }

    TFakeUdpComponent fServerComponent;
    TServerCommunicator fServer;
    std::map<TUdpPeer, std::unique_ptr<TWorkstation>> fWorkstations;
    std::map<TUdpPeer, TExchanges> fRequests;
    std::map<TUdpPeer, TExchanges> fReplies;
    TExchanges fSentByClient;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static TQtApplicationForTests application;
    QuietMessenger();
    TNetwork network;
    for (const std::string& line : InputLines(Data, Size)) {
        network.Run(line);
    }
    network.Check();
    return 0;
}
