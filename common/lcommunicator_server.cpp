/*
 * Serves workstations over one UDP component. OnRe filters each datagram by sender, reassembles
 * chunks per sender and hands the complete request to the callback, whose reply is cut up and
 * queued for that workstation. Queues are drained through SendHead from three places: a new reply
 * that finds nothing waiting, the socket's room event and the timer. A send outside the timer
 * marks the queue Rested, and the next tick clears that mark instead of sending. The component is
 * held by reference and used in the destructor, so it must outlive this object.
 */
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "lcommunicator_unit.h"
#include "lstring_manager_unit.h"
#include "ltimer.h"
#include "ltrace_unit.h"

namespace {

std::string ApplicationName() {
    return QCoreApplication::instance() ? QCoreApplication::applicationName().toStdString() : std::string();
}

} // namespace

TServerCommunicator::TServerCommunicator(TUdpComponent& aComponent, uint16_t aPort,
                                         TServerReceiveCallback onReceiveCallback, TServerAccess Access)
    : fOnReceiveCallback(std::move(onReceiveCallback)), fComponent(aComponent), fPort(aPort),
      fAccess(std::move(Access)) {
    fComponent.OnReceive = [this] { OnRe(); };
    fComponent.OnCanSend = [this] { OnCanS(); };
    StartTimer(fConnexionTimer, ConnexionInterval, [this] { CheckConnexion(); });
    StartTimer(SendTimer, SendInterval, [this] { ServerOnTimer(); });
    // A failed Listen is not fatal: the timer started above has CheckConnexion try again at every
    // ConnexionInterval.
    if (fComponent.Listen(fPort, fAccess.ListenAddress)) {
        std::cout << "Server en ecoute" << std::endl;
    }
}

TServerCommunicator::~TServerCommunicator() {
    // Both handlers capture this; left in place, they would let the component call into a
    // destroyed object.
    fComponent.OnReceive = nullptr;
    fComponent.OnCanSend = nullptr;
}

bool TServerCommunicator::IsConnected() const {
    return fComponent.Connected();
}

void TServerCommunicator::CheckConnexion() {
    if (!IsConnected()) {
        fComponent.Listen(fPort, fAccess.ListenAddress);
    }
}

std::optional<std::string> TServerCommunicator::TakeChunk(const std::string& Datagram,
                                                          const TUdpPeer& Sender) {
    const TChunk chunk = ReadChunk(Datagram);
    if (chunk.Number == "1") {
        // A new chunked request from this sender starts.
        fIncomingBuffers.erase(Sender);
    }
    // Tested before a reassembly is opened or filled, so an oversized part is not stored. The
    // sender's earlier chunks go too, since the request can no longer be completed from them.
    if (PartSize(chunk) > ChunkSize) {
        M.Error("TServerCommunicator.OnRe: morceau refuse de", PeerText(Sender), ": partie de",
                PartSize(chunk), "octets, au plus", ChunkSize);
        fIncomingBuffers.erase(Sender);
        return std::nullopt;
    }
    auto buffer = fIncomingBuffers.find(Sender);
    if (buffer == fIncomingBuffers.end()) {
        buffer = OpenIncoming(chunk, Sender);
        if (buffer == fIncomingBuffers.end()) {
            return std::nullopt;
        }
    }
    TReassembly& assembly = buffer->second.Slots;
    if (!assembly.Store(chunk.Number, chunk.Contribution)) {
        M.Error(ApplicationName(), ":TServerCommunicator.OnRe: 2eme Champ :", chunk.Number,
                "doit etre un entier compris entre 0 et", assembly.Count() - 1);
    }
    if (!assembly.Complete()) {
        return std::nullopt;
    }
    // Joined before the erase, which destroys the slots that assembly refers to.
    std::string whole = assembly.Concatenate();
    fIncomingBuffers.erase(buffer);
    return whole;
}

std::map<TUdpPeer, TServerCommunicator::TIncoming>::iterator
TServerCommunicator::OpenIncoming(const TChunk& Chunk, const TUdpPeer& Sender) {
    std::optional<TReassembly> opened = OpenReassembly(Chunk);
    if (!opened) {
        // A count that is no whole number is ignored; a whole number out of bounds is refused aloud.
        if (WholeNumber(Chunk.Count)) {
            M.Error("TServerCommunicator.OnRe: nombre de morceaux refuse :", Chunk.Count,
                    "doit etre compris entre 1 et", MaxChunkCount);
        }
        return fIncomingBuffers.end();
    }
    // Room is made only once the count has proved valid; otherwise a malformed chunk could push
    // out another sender's unfinished request. TakeChunk calls this only when Sender has no entry,
    // so the emplace below does insert.
    if (fIncomingBuffers.size() >= MaxReassemblies) {
        DropOldestIncoming();
    }
    return fIncomingBuffers.emplace(Sender, TIncoming{std::move(*opened), ++fIncomingStarted}).first;
}

void TServerCommunicator::DropOldestIncoming() {
    // The map is ordered by sender, not by age, hence the search on Started. The caller guarantees
    // a non-empty map; on an empty one the result would be end() and could not be dereferenced.
    const auto oldest = std::ranges::min_element(
        fIncomingBuffers, [](const auto& a, const auto& b) { return a.second.Started < b.second.Started; });
    M.Warning("TServerCommunicator: plus de", MaxReassemblies, "requetes en morceaux inachevees, celle de",
              PeerText(oldest->first), "est abandonnee");
    fIncomingBuffers.erase(oldest);
}

void TServerCommunicator::OnRe() {
    if (!fTakingIn) {
        return;
    }
    const TUdpPeer sender = fComponent.Peer();
    // Checked before the text is fetched, so a sender who is not admitted cannot open a reassembly
    // and displace an admitted one.
    if (!fAccess.Workstations.Admits(sender.Address)) {
        fRefused.Refuse(sender);
        return;
    }
    std::string msg = fComponent.Get();
    if (IsChunk(msg)) {
        std::optional<std::string> whole = TakeChunk(msg, sender);
        if (!whole) {
            return;
        }
        msg = std::move(*whole);
    }
    // The whole text must match: "test;x" is an ordinary request with id "test". Returning here
    // also leaves the sender's unfinished chunks in place, unlike a request.
    if (msg == ProbeRequest) {
        // Answered at once, ahead of any reply still queued.
        fComponent.SendTo(ProbeReply, sender);
        return;
    }
    const std::optional<TMessage> request = ReadMessage(msg);
    // A reassembled text can itself begin with "partiel;". Its reply would carry that id and look
    // like a chunk to the client, so it is dropped.
    if (!request || request->Id == ChunkWord) {
        return;
    }
    // Chunks of an unfinished request from this sender are dropped.
    fIncomingBuffers.erase(sender);
    // Starts as the empty text, not as nothing: without a callback the workstation still receives
    // "<id>;". Only a callback returning no value leaves the request unanswered here.
    std::optional<std::string> reply = "";
    if (fOnReceiveCallback) {
        reply = fOnReceiveCallback(request->Id, request->Body, sender.Address, sender.Port);
    } else {
        M.Error("TServerCommunicator.OnRe:fOnReceiveCallback est necessaire");
    }
    if (reply) {
        SendWithLengthManagement(*reply, request->Id, sender);
    }
}

void TServerCommunicator::SendWithLengthManagement(const std::string& aMsg, const std::string& anId,
                                                   const TUdpPeer& aTo) {
    std::vector<std::string> datagrams = CutMessage(aMsg, anId);
    if (LargestDatagram(datagrams) > MaxUdpPayload) {
        // Only an id beyond any workstation's makes it: no socket would take the datagram.
        M.Warning("TServerCommunicator: reponse refusee pour", PeerText(aTo), ": un datagramme de",
                  LargestDatagram(datagrams), "octets depasse", MaxUdpPayload);
        return;
    }
    TWorkstationQueue& queue = fSendBuffers[aTo];
    // Read before the new datagrams are added; afterwards the queue is never empty. If older ones
    // wait, the new reply must stay behind them to keep the order.
    const bool waiting = !queue.Datagrams.empty();
    for (std::string& datagram : datagrams) {
        queue.Datagrams.push_back(std::move(datagram));
    }
    // For a reply in 3 chunks, the first leaves now, the next tick only clears Rested, and the
    // other two follow on later ticks or room events. If the socket has no room, Rested stays
    // false and the next tick offers the head again.
    if (!waiting && SendHead(aTo, queue)) {
        queue.Rested = true;
    }
    // Comes last because it may erase the entry that queue refers to.
    ForgetEmptyQueues();
}

bool TServerCommunicator::SendHead(const TUdpPeer& To, TWorkstationQueue& Queue) {
    if (Queue.Datagrams.empty()) {
        return false;
    }
    // A datagram is taken whole or not at all. Not taken for want of room, it is offered again
    // next time; failed for any other cause, it would fail forever and hold every later reply
    // to this workstation behind it, so it goes.
    const int sent = fComponent.SendTo(Queue.Datagrams.front(), To);
    if (sent == SendWouldBlock) {
        return false;
    }
    if (sent < 0) {
        M.Warning("TServerCommunicator: datagramme de", Queue.Datagrams.front().size(), "octets pour",
                  PeerText(To), "abandonne :", SendFailureText(sent));
    }
    Queue.Datagrams.pop_front();
    // False for an abandoned datagram as well, so the callers do not mark the queue Rested and the
    // next datagram need not sit out a tick.
    return sent > 0;
}

void TServerCommunicator::ForgetEmptyQueues() {
    // Rested disappears with the entry, so the next reply to that workstation starts a new queue
    // and is offered at once. The loops over the queues call this after they finish, as erasing
    // inside them would invalidate their iterator.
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
        // Rested is cleared only by the timer, so repeated room events between two ticks send at
        // most one datagram per workstation.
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

void TServerCommunicator::StopTakingIn() {
    fTakingIn = false;
    // OnRe now returns before reading anything, so these requests could not be completed any more.
    fIncomingBuffers.clear();
}

void TServerCommunicator::Flush() {
    // A socket that keeps refusing for this long will not take the rest.
    constexpr int MaxTicksWithoutProgress = 250;
    // The caller's thread is held, so the Qt timer cannot tick and ServerOnTimer is called
    // directly. Progress is a change in the number waiting, so an abandoned datagram counts too. A
    // tick that merely clears Rested counts as idle, but the next departure resets the counter;
    // 250 idle ticks of 20 ms give up after about 5 seconds.
    for (int idle = 0; !fSendBuffers.empty() && idle < MaxTicksWithoutProgress;) {
        const size_t before = PendingCount();
        ServerOnTimer();
        idle = PendingCount() == before ? idle + 1 : 0;
        if (!fSendBuffers.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(SendInterval));
        }
    }
}
