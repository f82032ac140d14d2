/*
 * Plays a workstation over a UDP socket connected to the server's loopback port. Requests go out
 * as one or more datagrams, and Receive takes in one datagram at a time, sorting it into probe
 * answer, whole reply or chunk. Chunks gather in fIncoming across calls until the reply is
 * complete. Request and Probe loop over Receive until their answer comes or it returns nothing;
 * Drain clears what is left between exchanges.
 */
#include "bench_workstation.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The socket layer reads up to this many bytes per datagram, as the server's does.
constexpr size_t MaxDatagram = 262144;
// Room for a whole paced reply even if this side looks away for a while.
constexpr int ReceiveBufferBytes = 4 * 1024 * 1024;

sockaddr_in Loopback(uint16_t Port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(Port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Port 0 lets the kernel pick a free port. The descriptor has no owner yet, so a failed bind
// closes it before throwing.
int OpenSocket(uint16_t Port) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("cannot open a UDP socket");
    }
    const sockaddr_in address = Loopback(Port);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        throw std::runtime_error("cannot bind a UDP socket on loopback");
    }
    return fd;
}

} // namespace

uint16_t FreeUdpPort() {
    const int fd = OpenSocket(0);
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // Bound to port 0, the socket learns its real port only here; it is closed before returning so
    // that another program can bind that port.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

TBenchWorkstation::TBenchWorkstation(uint16_t ServerPort)
    : fSocket(OpenSocket(0)), fServerPort(ServerPort), fBuffer(MaxDatagram, '\0') {
    setsockopt(fSocket, SOL_SOCKET, SO_RCVBUF, &ReceiveBufferBytes, sizeof ReceiveBufferBytes);
    const sockaddr_in server = Loopback(fServerPort);
    // Connecting a UDP socket sends nothing: it fixes the peer, so send needs no address and
    // datagrams from other senders are not delivered. The destructor does not run when a
    // constructor throws, hence the close below.
    if (connect(fSocket, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
        close(fSocket);
        throw std::runtime_error("cannot direct a UDP socket to port " + std::to_string(fServerPort));
    }
}

TBenchWorkstation::~TBenchWorkstation() {
    close(fSocket);
}

void TBenchWorkstation::SendProbe() {
    send(fSocket, ProbeRequest, std::char_traits<char>::length(ProbeRequest), 0);
}

void TBenchWorkstation::SendRequest(const std::string& Command, const std::string& Message) {
    for (const std::string& datagram : CutMessage(Message, Command)) {
        send(fSocket, datagram.data(), datagram.size(), 0);
    }
}

std::optional<TBenchWorkstation::TArrival> TBenchWorkstation::Receive(TBenchClock::time_point Deadline) {
    pollfd ready{fSocket, POLLIN, 0};
    // Rounded up, so 0.4 ms left waits 1 ms instead of giving up early. A past deadline gives a
    // negative count, raised to 0 below because poll takes a negative time-out as endless.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(Deadline - TBenchClock::now()).count();
    if (poll(&ready, 1, static_cast<int>(std::max<decltype(left)>(left, 0))) <= 0) {
        return std::nullopt;
    }
    const ssize_t length = recv(fSocket, fBuffer.data(), fBuffer.size(), 0);
    if (length < 0) {
        return std::nullopt;
    }
    std::string datagram(fBuffer.data(), static_cast<size_t>(length));
    TArrival arrival;
    if (datagram == ProbeReply) {
        arrival.Probe = true;
        return arrival;
    }
    if (!IsChunk(datagram)) {
        arrival.FirstOfReply = true;
        arrival.Reply = ReadMessage(datagram);
        return arrival;
    }
    const TChunk chunk = ReadChunk(datagram);
    // Whichever chunk arrives first opens the reassembly, whatever its number.
    if (!fIncoming) {
        fIncoming = OpenReassembly(chunk);
        arrival.FirstOfReply = true;
    }
    if (fIncoming && fIncoming->Store(chunk.Number, chunk.Contribution) && fIncoming->Complete()) {
        arrival.Reply = ReadMessage(fIncoming->Concatenate());
        // Emptied so that the next chunk starts a new reply.
        fIncoming.reset();
    }
    return arrival;
}

std::optional<std::string> TBenchWorkstation::Request(const std::string& Command, const std::string& Message,
                                                      TBenchClock::time_point Deadline,
                                                      TBenchClock::time_point* FirstDatagram) {
    SendRequest(Command, Message);
    bool first = true;
    // Deadline is a fixed moment, so skipped datagrams do not lengthen the wait.
    while (const std::optional<TArrival> arrival = Receive(Deadline)) {
        if (arrival->FirstOfReply && first && FirstDatagram) {
            *FirstDatagram = TBenchClock::now();
            first = false;
        }
        if (arrival->Reply && arrival->Reply->Id == Command) {
            return arrival->Reply->Body;
        }
    }
    return std::nullopt;
}

void TBenchWorkstation::Drain() {
    while (Receive(TBenchClock::now())) {
    }
    // A half-gathered reply is dropped too, or the next reply's chunks would be stored into it.
    fIncoming.reset();
}

bool TBenchWorkstation::Probe(TBenchClock::time_point Deadline) {
    SendProbe();
    while (const std::optional<TArrival> arrival = Receive(Deadline)) {
        if (arrival->Probe) {
            return true;
        }
    }
    return false;
}
