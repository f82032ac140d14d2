#include <algorithm>
#include <chrono>

#include "lcommunicator_unit.h"
#include "lfile_lines.h"
#include "ltimer.h"
#include "ltrace_unit.h"

namespace {

uint32_t SteadyTickCount() {
    const auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

} // namespace

TClientCommunicator::TClientCommunicator(TUdpComponent& aComponent, const std::string& anIP, uint16_t aPort,
                                         TClientReceiveCallback onReceiveCallback,
                                         const std::string& RequestTimesFileName)
    : TickCount(SteadyTickCount), fIP(anIP), fPort(aPort), fOnReceiveCallback(std::move(onReceiveCallback)),
      fComponent(aComponent), fRequestTimesFileName(RequestTimesFileName),
      fRandom(static_cast<std::mt19937::result_type>(
          std::chrono::system_clock::now().time_since_epoch().count())) {
    fComponent.OnReceive = [this] { OnRe(); };
    fComponent.OnCanSend = [this] { OnCanS(); };
    Reconnect();
    StartTimer(fConnexionTimer, ConnexionInterval, [this] { CheckConnexion(); });
    StartTimer(fSendTimer, SendInterval, [this] { ClientOnTimer(); });
    if (!fRequestTimesFileName.empty()) {
        fRequestTimes = ReadFileLines(fRequestTimesFileName);
    }
    std::sort(fRequestTimes.begin(), fRequestTimes.end());
}

TClientCommunicator::~TClientCommunicator() {
    fComponent.OnReceive = nullptr;
    fComponent.OnCanSend = nullptr;
    if (!fRequestTimesFileName.empty()) {
        WriteFileLines(fRequestTimesFileName, fRequestTimes);
    }
}

bool TClientCommunicator::IsConnected() const {
    return fComponent.Connected();
}

void TClientCommunicator::CheckConnexion() {
    if (IsConnected()) {
        fOutageReported = false;
    } else if (!fComponent.Resolving()) {
        Reconnect();
    }
}

void TClientCommunicator::Reconnect() {
    if (fComponent.Connect(fIP, fPort)) {
        fOutageReported = false;
        return;
    }
    // Once per outage: the timer retries every second, and an error each time would bury the trace.
    // A host name still being looked up is no failure yet.
    if (!fOutageReported && !fComponent.Resolving()) {
        M.Error("error on connection");
        fOutageReported = true;
    }
}

std::string TClientCommunicator::NewReqId() {
    std::uniform_int_distribution<int> letter(0, 24);
    std::string id(10, 'A');
    for (char& c : id) {
        c = static_cast<char>('A' + letter(fRandom));
    }
    return id;
}

void TClientCommunicator::SendWithLengthManagement(const std::string& aMsg, std::string anId) {
    M.Mess("Envoi Requete ID", anId, "Message", aMsg);
    M.Refresh();
    M.Suivi(2, anId);
    if (anId.find(';') != std::string::npos) {
        M.Error("TClientCommunicator.SendWithLengthManagement : Id ne doit pas contenir de point virgule");
    }
    if (anId.empty()) {
        anId = NewReqId();
    }
    std::vector<std::string> datagrams = CutMessage(aMsg, anId);
    if (LargestDatagram(datagrams) > MaxUdpPayload) {
        M.Warning("TClientCommunicator: requete refusee pour", PeerText({fIP, fPort}), ": un datagramme de",
                  LargestDatagram(datagrams), "octets depasse", MaxUdpPayload);
        return;
    }
    const bool chunked = aMsg.size() > ChunkSize;
    for (std::string& datagram : datagrams) {
        fSendBuffer.push_back(std::move(datagram));
        // A long request leaves in a burst rather than one chunk per tick.
        if (chunked) {
            OnCanS();
        }
    }
}

void TClientCommunicator::OnCanS() {
    // While the clients server cannot be reached the requests wait: the connection timer
    // retries, and the first send after it succeeds takes them out in order.
    if (fSendBuffer.empty() || !IsConnected()) {
        return;
    }
    std::string& head = fSendBuffer.front();
    if (!head.empty()) {
        const std::string sending = head;
        const int sent = fComponent.Send(sending);
        if (sent == SendWouldBlock || sent == SendNotConnected) {
            return;
        }
        fCurRequestStartTime = TickCount();
        fCurReqId = FirstField(sending);
        if (sent < 0) {
            // Offered again it would fail again and hold every later request behind it.
            M.Warning("TClientCommunicator: datagramme de", sending.size(), "octets pour",
                      PeerText({fIP, fPort}), "abandonne :", SendFailureText(sent));
            head.clear();
        } else {
            head.erase(0, static_cast<size_t>(sent));
        }
    }
    if (head.empty()) {
        fSendBuffer.pop_front();
    }
}

void TClientCommunicator::NoteRequestTime(const std::string& anId) {
    // Only the line of this very id goes: a longer id sharing its beginning keeps its own.
    const std::string prefix = anId + ";";
    auto place = std::lower_bound(fRequestTimes.begin(), fRequestTimes.end(), prefix);
    if (place != fRequestTimes.end() && place->starts_with(prefix)) {
        fRequestTimes.erase(place);
    }
    const std::string line = prefix + std::to_string(TickCount() - fCurRequestStartTime);
    fRequestTimes.insert(std::lower_bound(fRequestTimes.begin(), fRequestTimes.end(), line), line);
}

void TClientCommunicator::OnRe() {
    // Only the server asked feeds the callback: anyone else could send a reply of their own.
    if (fComponent.Peer() != fComponent.Destination()) {
        fRefused.Refuse(fComponent.Peer());
        return;
    }
    std::string msg = fComponent.Get();
    if (IsChunk(msg)) {
        const TChunk chunk = ReadChunk(msg);
        if (PartSize(chunk) > ChunkSize) {
            M.Error("TClientCommunicator.OnRe: morceau refuse : partie de", PartSize(chunk),
                    "octets, au plus", ChunkSize);
            fIncomingBuffer.reset();
        } else if (!fIncomingBuffer) {
            fIncomingBuffer = OpenReassembly(chunk);
        }
        if (fIncomingBuffer) {
            fIncomingBuffer->Store(chunk.Number, chunk.Contribution);
            if (fIncomingBuffer->Complete()) {
                msg = fIncomingBuffer->Concatenate();
                fIncomingBuffer.reset();
            }
        }
    }
    const std::optional<TMessage> reply = ReadMessage(msg);
    if (reply && reply->Id != ChunkWord) {
        if (reply->Id == fCurReqId) {
            NoteRequestTime(reply->Id);
        }
        if (fOnReceiveCallback) {
            fOnReceiveCallback(reply->Id, reply->Body);
        }
    }
    // Every datagram received lets one queued datagram out.
    OnCanS();
}

void TClientCommunicator::ClientOnTimer() {
    M.Suivi(1, "taille buffer :", fSendBuffer.size());
    if (!fSendBuffer.empty()) {
        OnCanS();
    }
}
