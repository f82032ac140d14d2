#pragma once
// A workstation for the benchmark: one UDP socket on loopback, requests cut and replies put
// together with the protocol's framing functions, every wait bounded by a deadline. Blocking and
// without an event loop, so that what it times is the server and the wire, not a loop's ticks.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "lcommunicator_framing.h"

using TBenchClock = std::chrono::steady_clock;

// A loopback UDP port that nothing uses at this moment.
uint16_t FreeUdpPort();

class TBenchWorkstation {
public:
    explicit TBenchWorkstation(uint16_t ServerPort);
    ~TBenchWorkstation();
    TBenchWorkstation(const TBenchWorkstation&) = delete;
    TBenchWorkstation& operator=(const TBenchWorkstation&) = delete;

    int Socket() const { return fSocket; }

    void SendProbe();
    void SendRequest(const std::string& Command, const std::string& Message);

    // What one datagram brought: the probe's answer, the first datagram of a reply, or the whole of a
    // reply (single datagram or last chunk).
    struct TArrival {
        bool Probe = false;
        bool FirstOfReply = false;
        std::optional<TMessage> Reply;
    };
    // The next datagram, or nothing when none came before Deadline (a past Deadline only looks).
    std::optional<TArrival> Receive(TBenchClock::time_point Deadline);

    // Sends Command;Message and waits for the reply under Command. Nothing when it did not come
    // before Deadline. FirstDatagram, when given, gets the arrival time of the reply's first datagram.
    std::optional<std::string> Request(const std::string& Command, const std::string& Message,
                                       TBenchClock::time_point Deadline,
                                       TBenchClock::time_point* FirstDatagram = nullptr);
    // Throws away whatever has arrived, answers to earlier requests included.
    void Drain();
    // Sends the probe and waits for "ok".
    bool Probe(TBenchClock::time_point Deadline);

private:
    int fSocket;
    uint16_t fServerPort;
    std::optional<TReassembly> fIncoming;
    std::string fBuffer;
};
