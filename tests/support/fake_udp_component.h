#pragma once
// A scripted UDP component: the test delivers datagrams from chosen senders and reads what the
// communicator sent, to whom, in order. No socket and no event loop are involved.
#include <deque>
#include <string>
#include <vector>

#include "ludp_component.h"
#include "support/qt_application.h"

class TFakeUdpComponent : public TUdpComponent {
public:
    struct TSent {
        std::string Data;
        TUdpPeer To;
        bool operator==(const TSent&) const = default;
    };

    bool Listen(uint16_t Port, const std::string& Address) override {
        ListenCalls.push_back(Address + ":" + std::to_string(Port));
        Bound = Accept;
        return Accept;
    }
    std::string ListenFailure() const override { return Accept ? "" : "le port est deja pris"; }
    bool Connect(const std::string& Address, uint16_t Port) override {
        fDestination = {Address, Port};
        ++ConnectCalls;
        Bound = Accept && !LookingUp;
        return Bound;
    }
    bool Connected() const override { return Bound; }
    bool Resolving() const override { return LookingUp; }
    std::string Get() override { return fCurrent; }
    TUdpPeer Peer() const override { return fCurrentPeer; }
    TUdpPeer Destination() const override { return fDestination; }
    int Send(const std::string& Data) override { return SendTo(Data, fDestination); }
    int SendTo(const std::string& Data, const TUdpPeer& To) override {
        if (!Bound) {
            return SendNotConnected;
        }
        if (NextSendResult != 1) {
            const int refused = NextSendResult;
            NextSendResult = 1;
            return refused;
        }
        Sent.push_back({Data, To});
        return static_cast<int>(Data.size());
    }

    // One datagram arrives from From and raises the receive event.
    void Deliver(const std::string& Datagram, const TUdpPeer& From) {
        fCurrent = Datagram;
        fCurrentPeer = From;
        OnReceive();
    }
    // One datagram arrives from From while the event loop is held: it raises the receive event when
    // the program takes in what arrived.
    void Arrive(const std::string& Datagram, const TUdpPeer& From) { fArrived.push_back({Datagram, From}); }
    void ReceivePending() override {
        while (!fArrived.empty()) {
            const TArrived arrived = fArrived.front();
            fArrived.pop_front();
            Deliver(arrived.Data, arrived.From);
        }
    }
    // The data of everything sent so far, in order.
    std::vector<std::string> SentData() const {
        std::vector<std::string> data;
        for (const TSent& sent : Sent) {
            data.push_back(sent.Data);
        }
        return data;
    }

    bool Accept = true;
    bool Bound = false;
    // Connect and Resolving see a host name still being looked up.
    bool LookingUp = false;
    int ConnectCalls = 0;
    std::vector<std::string> ListenCalls;
    // 1: the next send goes normally; otherwise what it returns (SendWouldBlock or a failure).
    int NextSendResult = 1;
    std::vector<TSent> Sent;

private:
    struct TArrived {
        std::string Data;
        TUdpPeer From;
    };
    std::deque<TArrived> fArrived;
    std::string fCurrent;
    TUdpPeer fCurrentPeer;
    TUdpPeer fDestination;
};
