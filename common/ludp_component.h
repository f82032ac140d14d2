#pragma once
// The UDP socket component the communicators drive: one socket that listens or talks to one
// server, reads one datagram at a time and raises receive and can-send events. The interface
// lets the tests put a scripted component in place of a real socket.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// What a send returns when it took nothing. Only SendWouldBlock is worth trying again; the others
// fail the same way however often the datagram is offered.
enum TSendResult : int {
    SendWouldBlock = 0,
    SendTooLong = -1,
    SendNoRoute = -2,
    SendInvalidAddress = -3,
    SendNotConnected = -4,
    SendFailed = -5,
};
// The cause of a failed send, for the trace.
std::string SendFailureText(int Result);

// The largest payload of one UDP datagram over IPv4.
constexpr size_t MaxUdpPayload = 65507;

// Where a datagram came from or goes to.
struct TUdpPeer {
    std::string Address;
    uint16_t Port = 0;

    auto operator<=>(const TUdpPeer&) const = default;
};
// "<address>:<port>", as the trace names a peer.
std::string PeerText(const TUdpPeer& Peer);

class TUdpComponent {
public:
    virtual ~TUdpComponent() = default;

    // Binds the socket to Port on Address ("0.0.0.0": every interface); true on success.
    virtual bool Listen(uint16_t Port, const std::string& Address) = 0;
    // Why the last Listen failed, in French, for the administrator.
    virtual std::string ListenFailure() const = 0;
    // Makes Address:Port the destination of Send; true when the socket is ready to send there.
    // A host name is looked up without waiting: Connect answers false at once, Resolving() is true
    // until the resolver answers, and the socket becomes connected when it found an address. A
    // failed lookup makes the next Connect for that name answer false with Resolving() false.
    virtual bool Connect(const std::string& Address, uint16_t Port) = 0;
    virtual bool Connected() const = 0;
    virtual bool Resolving() const = 0;
    // The datagram that raised the receive event, whole, as bytes.
    virtual std::string Get() = 0;
    // The source of the datagram returned by Get.
    virtual TUdpPeer Peer() const = 0;
    // Where Send goes, as Peer writes a sender; empty until Connect found the address.
    virtual TUdpPeer Destination() const = 0;
    // Sends Data as one datagram to the connected destination, or to To. Returns the number of
    // bytes taken: all of them, SendWouldBlock when the socket could not take the datagram now
    // (it raises the can-send event once it can), or one of the failures below.
    virtual int Send(const std::string& Data) = 0;
    virtual int SendTo(const std::string& Data, const TUdpPeer& To) = 0;
    // Raises the receive event for each datagram that has arrived, at once: the way a long
    // computation on the event loop's thread takes in what came meanwhile.
    virtual void ReceivePending() = 0;

    // Raised once per datagram received; the handler reads it with Get.
    std::function<void()> OnReceive;
    // Raised when the socket can take a datagram again after it refused one.
    std::function<void()> OnCanSend;
};

// The component over a Qt socket, on the Qt event loop of the calling thread.
class TQtUdpComponent : public TUdpComponent {
public:
    TQtUdpComponent();
    ~TQtUdpComponent() override;
    TQtUdpComponent(const TQtUdpComponent&) = delete;
    TQtUdpComponent& operator=(const TQtUdpComponent&) = delete;

    bool Listen(uint16_t Port, const std::string& Address) override;
    std::string ListenFailure() const override;
    bool Connect(const std::string& Address, uint16_t Port) override;
    bool Connected() const override;
    bool Resolving() const override;
    std::string Get() override;
    TUdpPeer Peer() const override;
    TUdpPeer Destination() const override;
    int Send(const std::string& Data) override;
    int SendTo(const std::string& Data, const TUdpPeer& To) override;
    void ReceivePending() override;

private:
    struct TImpl;
    std::unique_ptr<TImpl> fImpl;
};
