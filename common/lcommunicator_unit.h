#pragma once
// The two ends of the datagram protocol. TServerCommunicator serves workstations on one port:
// it puts chunked requests together, answers the liveness probe, hands each request to a callback
// and sends the reply back paced, the callback's at once or one it gives later.
// TClientCommunicator sends requests to one server and hands every complete reply to a callback,
// keeping how long the last reply took per request id.
// Both run on the thread of the Qt event loop; their timers tick there, and the tick handlers are
// public so that they can also be driven directly.
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "lcommunicator_framing.h"
#include "lrefused_senders.h"
#include "lsender_filter.h"
#include "ludp_component.h"

// Request handler of a server: (id, message, sender address and port) → reply, or none when the
// handler sends it later itself (SendWithLengthManagement).
using TServerReceiveCallback =
    std::function<std::optional<std::string>(const std::string& TheId, const std::string& TheMsg,
                                             const std::string& TheSourceIP, uint16_t TheSourcePort)>;
// Reply handler of a client: (id, message).
using TClientReceiveCallback = std::function<void(const std::string& TheId, const std::string& TheMsg)>;

// Where a server listens and whom it answers.
struct TServerAccess {
    // A numeric address of this machine; "0.0.0.0" listens on every interface.
    std::string ListenAddress = "0.0.0.0";
    // Datagrams from other senders get nothing, not even the probe's answer.
    TSenderFilter Workstations;
};

class TServerCommunicator {
public:
    static constexpr int ConnexionInterval = 1000;
    static constexpr int SendInterval = 20;
    // Unfinished chunked requests kept at once; a sender that never finishes costs one place,
    // and a new sender beyond the bound takes the place of the one that started first.
    static constexpr size_t MaxReassemblies = 64;

    // Takes over the component's events and listens on aPort at the access's address.
    TServerCommunicator(TUdpComponent& aComponent, uint16_t aPort, TServerReceiveCallback onReceiveCallback,
                        TServerAccess Access = {});
    ~TServerCommunicator();
    TServerCommunicator(const TServerCommunicator&) = delete;
    TServerCommunicator& operator=(const TServerCommunicator&) = delete;

    void OnRe();
    // The socket has room again: each workstation that waits gets one more datagram out.
    void OnCanS();
    bool IsConnected() const;
    void CheckConnexion();
    // Queues aMsg under anId for aTo, as one datagram or as chunks. When nothing is waiting for aTo,
    // the first datagram leaves at once; the others wait for the ticks.
    void SendWithLengthManagement(const std::string& aMsg, const std::string& anId, const TUdpPeer& aTo);
    // One datagram for each workstation that waits.
    void ServerOnTimer();
    // From now on nothing is taken in: the datagrams that arrive, or were waiting to be read, are
    // dropped unread, as if they had come after the program's end. Replies still leave.
    void StopTakingIn();
    // Sends every datagram still waiting now, paced as the ticks pace them, holding the caller
    // meanwhile: the last replies of a program that ends reach their workstations, even behind a
    // long one.
    void Flush();

    // Datagrams waiting, for every workstation.
    size_t PendingCount() const;
    // The datagrams refused because their sender is not admitted.
    TRefusedSenders& Refused() { return fRefused; }

private:
    // What waits for one workstation. Rested: a datagram left for it outside the ticks, so the
    // next tick passes it over and the spacing between its datagrams stays at least one tick.
    struct TWorkstationQueue {
        std::deque<std::string> Datagrams;
        bool Rested = false;
    };

    // A sender's unfinished request and when it began, in order of arrival.
    struct TIncoming {
        TReassembly Slots;
        uint64_t Started;
    };

    // Adds a chunk to its sender's reassembly; the whole "<id>;<message>" once the last one came.
    std::optional<std::string> TakeChunk(const std::string& Datagram, const TUdpPeer& Sender);
    // A reassembly for Sender's first chunk, making room for it when the bound is reached.
    std::map<TUdpPeer, TIncoming>::iterator OpenIncoming(const TChunk& Chunk, const TUdpPeer& Sender);
    void DropOldestIncoming();
    // Offers the head of To's queue to the socket; true when it left.
    bool SendHead(const TUdpPeer& To, TWorkstationQueue& Queue);
    void ForgetEmptyQueues();

    TServerReceiveCallback fOnReceiveCallback;
    TUdpComponent& fComponent;
    uint16_t fPort;
    TServerAccess fAccess;
    TRefusedSenders fRefused{"TServerCommunicator", "hors de PostesAutorises"};
    QTimer fConnexionTimer;
    // One reassembly per sender, so that two workstations' long requests never mix.
    std::map<TUdpPeer, TIncoming> fIncomingBuffers;
    uint64_t fIncomingStarted = 0;
    // One queue per workstation, so that a long reply to one never delays the others.
    std::map<TUdpPeer, TWorkstationQueue> fSendBuffers;
    QTimer SendTimer;
    bool fTakingIn = true;
};

class TClientCommunicator {
public:
    static constexpr int ConnexionInterval = 1000;
    static constexpr int SendInterval = 100;

    // Takes over the component's events and directs it to anIP:aPort. The request times are
    // loaded from RequestTimesFileName when it is given and exists, and written back at the end.
    TClientCommunicator(TUdpComponent& aComponent, const std::string& anIP, uint16_t aPort,
                        TClientReceiveCallback onReceiveCallback, const std::string& RequestTimesFileName);
    ~TClientCommunicator();
    TClientCommunicator(const TClientCommunicator&) = delete;
    TClientCommunicator& operator=(const TClientCommunicator&) = delete;

    // Queues a request; an empty id is replaced by a new one. Chunks start leaving at once.
    void SendWithLengthManagement(const std::string& aMsg, std::string anId);
    // Ten letters drawn uniformly from A to Y.
    std::string NewReqId();
    void OnRe();
    // Sends at most one queued datagram.
    void OnCanS();
    bool IsConnected() const;
    void CheckConnexion();
    void ClientOnTimer();

    // One line "<id>;<milliseconds>" per request id, sorted.
    const std::vector<std::string>& RequestTimes() const { return fRequestTimes; }
    size_t PendingCount() const { return fSendBuffer.size(); }
    // The datagrams refused because they did not come from the server's address and port.
    TRefusedSenders& Refused() { return fRefused; }

    // The millisecond tick counter that times the replies; tests put a clock of their own here.
    std::function<uint32_t()> TickCount;

private:
    void NoteRequestTime(const std::string& anId);
    // Asks the component to connect; reports the first failure of an outage.
    void Reconnect();

    std::string fIP;
    uint16_t fPort;
    TClientReceiveCallback fOnReceiveCallback;
    std::string fCurReqId;
    std::deque<std::string> fSendBuffer;
    std::optional<TReassembly> fIncomingBuffer;
    TUdpComponent& fComponent;
    QTimer fConnexionTimer;
    QTimer fSendTimer;
    std::vector<std::string> fRequestTimes;
    std::string fRequestTimesFileName;
    uint32_t fCurRequestStartTime = 0;
    std::mt19937 fRandom;
    bool fOutageReported = false;
    TRefusedSenders fRefused{"TClientCommunicator", "qui n'est pas le serveur de clients"};
};
