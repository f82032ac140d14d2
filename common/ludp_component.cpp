#include "ludp_component.h"

#include <QByteArray>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QSocketNotifier>
#include <QUdpSocket>
#include <cerrno>

namespace {

// The largest datagram read; anything beyond is cut.
constexpr qint64 MaxDatagramSize = 262144;

// The address written in Text; null when Text is not a numeric address.
QHostAddress Numeric(const std::string& Text) {
    QHostAddress numeric;
    numeric.setAddress(QString::fromStdString(Text));
    return numeric;
}

// The address a lookup found, IPv4 preferred; null when it found none.
QHostAddress Chosen(const QHostInfo& Found) {
    const QList<QHostAddress> addresses = Found.addresses();
    for (const QHostAddress& candidate : addresses) {
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
            return candidate;
        }
    }
    return addresses.isEmpty() ? QHostAddress() : addresses.first();
}

// An IPv4 sender seen through a dual-stack socket is written in its IPv4 form.
std::string AddressText(const QHostAddress& Address) {
    bool isIPv4 = false;
    const quint32 ipv4 = Address.toIPv4Address(&isIPv4);
    return (isIPv4 ? QHostAddress(ipv4) : Address).toString().toStdString();
}

// A send the kernel refused, by its cause; a full buffer is the only one that passes.
int FailureOfErrno(int Error) {
    switch (Error) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case ENOBUFS:
        return SendWouldBlock;
    case EMSGSIZE:
        return SendTooLong;
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
        return SendNoRoute;
    case EINVAL:
    case EADDRNOTAVAIL:
    case EAFNOSUPPORT:
    case EDESTADDRREQ:
        return SendInvalidAddress;
    default:
        return SendFailed;
    }
}

} // namespace

std::string SendFailureText(int Result) {
    switch (Result) {
    case SendWouldBlock:
        return "socket plein";
    case SendTooLong:
        return "datagramme trop long";
    case SendNoRoute:
        return "destination injoignable";
    case SendInvalidAddress:
        return "adresse invalide";
    case SendNotConnected:
        return "socket non connecte";
    default:
        return "erreur d'envoi";
    }
}

std::string PeerText(const TUdpPeer& Peer) {
    return Peer.Address + ":" + std::to_string(Peer.Port);
}

struct TQtUdpComponent::TImpl {
    explicit TImpl(TQtUdpComponent& Owner) : fOwner(Owner) {
        QObject::connect(&fSocket, &QUdpSocket::readyRead, &fSocket, [this] { ReadAll(); });
    }

    // Every pending datagram raises its own receive event.
    void ReadAll() {
        while (fSocket.hasPendingDatagrams()) {
            fCurrent = fSocket.receiveDatagram(MaxDatagramSize);
            if (fOwner.OnReceive) {
                fOwner.OnReceive();
            }
        }
    }

    int Write(const std::string& Data, const QHostAddress& To, quint16 Port) {
        if (To.isNull() || Port == 0) {
            return SendInvalidAddress;
        }
        if (Data.size() > MaxUdpPayload) {
            return SendTooLong;
        }
        errno = 0;
        const qint64 sent = fSocket.writeDatagram(Data.data(), static_cast<qint64>(Data.size()), To, Port);
        if (sent >= 0) {
            return static_cast<int>(sent);
        }
        const int failure =
            fSocket.error() == QAbstractSocket::DatagramTooLargeError ? SendTooLong : FailureOfErrno(errno);
        if (failure == SendWouldBlock) {
            WatchWritable();
        }
        return failure;
    }

    // After a datagram refused for want of room, the next writable moment raises can-send once.
    void WatchWritable() {
        if (!fWriteNotifier) {
            fWriteNotifier =
                std::make_unique<QSocketNotifier>(fSocket.socketDescriptor(), QSocketNotifier::Write);
            QObject::connect(fWriteNotifier.get(), &QSocketNotifier::activated, fWriteNotifier.get(), [this] {
                fWriteNotifier->setEnabled(false);
                if (fOwner.OnCanSend) {
                    fOwner.OnCanSend();
                }
            });
        }
        fWriteNotifier->setEnabled(true);
    }

    void Close() {
        fWriteNotifier.reset();
        fSocket.close();
    }

    bool BindForSending() { return fSocket.bind(QHostAddress::Any, 0); }

    // The resolver runs apart from the event loop and answers through it: a resolver that hangs
    // delays only this connection, never the workstations' requests.
    bool StartLookup(const std::string& Name) {
        if (fLookupFailedFor == Name) {
            fLookupFailedFor.clear();
            return false;
        }
        fLookupName = Name;
        fLookupId =
            QHostInfo::lookupHost(QString::fromStdString(Name), &fSocket, [this](const QHostInfo& Found) {
                fLookupId = -1;
                const QHostAddress address = Chosen(Found);
                if (address.isNull()) {
                    fLookupFailedFor = fLookupName;
                    return;
                }
                fDestination = address;
                BindForSending();
            });
        return false;
    }

    void AbortLookup() {
        if (fLookupId >= 0) {
            QHostInfo::abortHostLookup(fLookupId);
            fLookupId = -1;
        }
    }

    TQtUdpComponent& fOwner;
    QUdpSocket fSocket;
    QNetworkDatagram fCurrent;
    QHostAddress fDestination;
    quint16 fDestinationPort = 0;
    std::unique_ptr<QSocketNotifier> fWriteNotifier;
    std::string fLookupName;
    int fLookupId = -1;
    std::string fLookupFailedFor;
};

TQtUdpComponent::TQtUdpComponent() : fImpl(std::make_unique<TImpl>(*this)) {}

TQtUdpComponent::~TQtUdpComponent() {
    fImpl->AbortLookup();
}

bool TQtUdpComponent::Listen(uint16_t Port, const std::string& Address) {
    fImpl->Close();
    // Only a numeric address: a name would have to be looked up, and an address that is not one
    // must not end in listening on every interface.
    const QHostAddress address = Numeric(Address);
    // Not shared: a port that another program holds must make listening fail.
    return !address.isNull() && fImpl->fSocket.bind(address, Port, QAbstractSocket::DontShareAddress);
}

std::string TQtUdpComponent::ListenFailure() const {
    switch (fImpl->fSocket.error()) {
    case QAbstractSocket::AddressInUseError:
        return "le port est deja pris par un autre programme";
    case QAbstractSocket::SocketAccessError:
        return "acces refuse (port reserve a root ?)";
    case QAbstractSocket::SocketAddressNotAvailableError:
        return "cette adresse n'est pas une adresse de cette machine";
    default:
        return fImpl->fSocket.errorString().toStdString();
    }
}

bool TQtUdpComponent::Connect(const std::string& Address, uint16_t Port) {
    fImpl->Close();
    fImpl->AbortLookup();
    fImpl->fDestination = Numeric(Address);
    fImpl->fDestinationPort = Port;
    if (Port == 0 || Address.empty()) {
        return false;
    }
    if (fImpl->fDestination.isNull()) {
        return fImpl->StartLookup(Address);
    }
    return fImpl->BindForSending();
}

bool TQtUdpComponent::Connected() const {
    return fImpl->fSocket.state() == QAbstractSocket::BoundState;
}

bool TQtUdpComponent::Resolving() const {
    return fImpl->fLookupId >= 0;
}

void TQtUdpComponent::ReceivePending() {
    fImpl->ReadAll();
}

std::string TQtUdpComponent::Get() {
    const QByteArray data = fImpl->fCurrent.data();
    return std::string(data.constData(), static_cast<size_t>(data.size()));
}

TUdpPeer TQtUdpComponent::Peer() const {
    const int port = fImpl->fCurrent.senderPort();
    return {AddressText(fImpl->fCurrent.senderAddress()), static_cast<uint16_t>(port < 0 ? 0 : port)};
}

TUdpPeer TQtUdpComponent::Destination() const {
    if (fImpl->fDestination.isNull()) {
        return {};
    }
    return {AddressText(fImpl->fDestination), fImpl->fDestinationPort};
}

int TQtUdpComponent::Send(const std::string& Data) {
    if (!Connected()) {
        return SendNotConnected;
    }
    return fImpl->Write(Data, fImpl->fDestination, fImpl->fDestinationPort);
}

int TQtUdpComponent::SendTo(const std::string& Data, const TUdpPeer& To) {
    if (!Connected()) {
        return SendNotConnected;
    }
    return fImpl->Write(Data, QHostAddress(QString::fromStdString(To.Address)), To.Port);
}
