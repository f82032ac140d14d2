#include <QCoreApplication>
#include <iostream>

#include "lcommunicator_unit.h"
#include "ltimer.h"
#include "ltrace_unit.h"

namespace {

const char* const ListenAddress = "0.0.0.0";

std::string ApplicationName() {
    return QCoreApplication::instance() ? QCoreApplication::applicationName().toStdString() : std::string();
}

} // namespace

TServerCommunicator::TServerCommunicator(TUdpComponent& aComponent, uint16_t aPort,
                                         TServerReceiveCallback onReceiveCallback)
    : fOnReceiveCallback(std::move(onReceiveCallback)), fComponent(aComponent), fPort(aPort) {
    fComponent.OnReceive = [this] { OnRe(); };
    fComponent.OnCanSend = [this] { OnCanS(); };
    StartTimer(fConnexionTimer, ConnexionInterval, [this] { CheckConnexion(); });
    StartTimer(SendTimer, SendInterval, [this] { ServerOnTimer(); });
    if (fComponent.Listen(fPort, ListenAddress)) {
        std::cout << "Server en ecoute" << std::endl;
    }
}

TServerCommunicator::~TServerCommunicator() {
    fComponent.OnReceive = nullptr;
    fComponent.OnCanSend = nullptr;
}

bool TServerCommunicator::IsConnected() const {
    return fComponent.Connected();
}

void TServerCommunicator::CheckConnexion() {
    if (!IsConnected()) {
        fComponent.Listen(fPort, ListenAddress);
    }
}

std::optional<std::string> TServerCommunicator::TakeChunk(const std::string& Datagram,
                                                          const TUdpPeer& Sender) {
    const TChunk chunk = ReadChunk(Datagram);
    if (chunk.Number == "1") {
        // A new chunked request from this sender starts.
        fIncomingBuffers.erase(Sender);
    }
    auto buffer = fIncomingBuffers.find(Sender);
    if (buffer == fIncomingBuffers.end()) {
        std::optional<TReassembly> opened = OpenReassembly(chunk, "TServerCommunicator.OnRe");
        if (!opened) {
            return std::nullopt;
        }
        buffer = fIncomingBuffers.emplace(Sender, std::move(*opened)).first;
    }
    TReassembly& assembly = buffer->second;
    if (!assembly.Store(chunk.Number, chunk.Contribution)) {
        M.Error(ApplicationName(), ":TServerCommunicator.OnRe: 2eme Champ :", chunk.Number,
                "doit etre un entier compris entre 0 et", assembly.Count() - 1);
    }
    if (!assembly.Complete()) {
        return std::nullopt;
    }
    std::string whole = assembly.Concatenate();
    fIncomingBuffers.erase(buffer);
    return whole;
}

void TServerCommunicator::OnRe() {
    std::string msg = fComponent.Get();
    const TUdpPeer sender = fComponent.Peer();
    if (IsChunk(msg)) {
        std::optional<std::string> whole = TakeChunk(msg, sender);
        if (!whole) {
            return;
        }
        msg = std::move(*whole);
    }
    if (msg == ProbeRequest) {
        // Answered at once, ahead of any reply still queued.
        fComponent.SendTo(ProbeReply, sender);
        return;
    }
    const std::optional<TMessage> request = ReadMessage(msg);
    if (!request || request->Id == ChunkWord) {
        return;
    }
    // Chunks of an unfinished request from this sender are dropped.
    fIncomingBuffers.erase(sender);
    std::string reply;
    if (fOnReceiveCallback) {
        reply = fOnReceiveCallback(request->Id, request->Body, sender.Address);
    } else {
        M.Error("TServerCommunicator.OnRe:fOnReceiveCallback est necessaire");
    }
    SendWithLengthManagement(reply, request->Id, sender);
}

void TServerCommunicator::SendWithLengthManagement(const std::string& aMsg, const std::string& anId,
                                                   const TUdpPeer& aTo) {
    TWorkstationQueue& queue = fSendBuffers[aTo];
    const bool waiting = !queue.Datagrams.empty();
    for (std::string& datagram : CutMessage(aMsg, anId)) {
        queue.Datagrams.push_back(std::move(datagram));
    }
    if (!waiting && SendHead(aTo, queue)) {
        queue.Rested = true;
    }
    ForgetEmptyQueues();
}

bool TServerCommunicator::SendHead(const TUdpPeer& To, TWorkstationQueue& Queue) {
    // A datagram is taken whole or not at all: it is either gone or offered again next time.
    if (Queue.Datagrams.empty() || fComponent.SendTo(Queue.Datagrams.front(), To) <= 0) {
        return false;
    }
    Queue.Datagrams.pop_front();
    return true;
}

void TServerCommunicator::ForgetEmptyQueues() {
    std::erase_if(fSendBuffers, [](const auto& entry) { return entry.second.Datagrams.empty(); });
}

size_t TServerCommunicator::PendingCount() const {
    size_t count = 0;
    for (const auto& [workstation, queue] : fSendBuffers) {
        count += queue.Datagrams.size();
    }
    return count;
}

void TServerCommunicator::OnCanS() {
    for (auto& [workstation, queue] : fSendBuffers) {
        if (!queue.Rested && SendHead(workstation, queue)) {
            queue.Rested = true;
        }
    }
    ForgetEmptyQueues();
}

void TServerCommunicator::ServerOnTimer() {
    for (auto& [workstation, queue] : fSendBuffers) {
        if (queue.Rested) {
            queue.Rested = false;
        } else {
            SendHead(workstation, queue);
        }
    }
    ForgetEmptyQueues();
}
