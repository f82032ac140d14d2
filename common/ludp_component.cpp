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

// A numeric address as it is, a host name through the resolver (IPv4 preferred).
QHostAddress Resolve(const std::string& Address) {
    QHostAddress numeric;
    if (numeric.setAddress(QString::fromStdString(Address))) {
        return numeric;
    }
    const QList<QHostAddress> found = QHostInfo::fromName(QString::fromStdString(Address)).addresses();
    for (const QHostAddress& candidate : found) {
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
            return candidate;
        }
    }
    return found.isEmpty() ? QHostAddress() : found.first();
}

// An IPv4 sender seen through a dual-stack socket is written in its IPv4 form.
std::string AddressText(const QHostAddress& Address) {
    bool isIPv4 = false;
    const quint32 ipv4 = Address.toIPv4Address(&isIPv4);
    return (isIPv4 ? QHostAddress(ipv4) : Address).toString().toStdString();
}

} // namespace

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
        errno = 0;
        const qint64 sent = fSocket.writeDatagram(Data.data(), static_cast<qint64>(Data.size()), To, Port);
        if (sent >= 0) {
            return static_cast<int>(sent);
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS) {
            WatchWritable();
            return 0;
        }
        return -1;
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

    TQtUdpComponent& fOwner;
    QUdpSocket fSocket;
    QNetworkDatagram fCurrent;
    QHostAddress fDestination;
    quint16 fDestinationPort = 0;
    std::unique_ptr<QSocketNotifier> fWriteNotifier;
};

TQtUdpComponent::TQtUdpComponent() : fImpl(std::make_unique<TImpl>(*this)) {}

TQtUdpComponent::~TQtUdpComponent() = default;

bool TQtUdpComponent::Listen(uint16_t Port, const std::string& Address) {
    fImpl->Close();
    // Not shared: a port that another program holds must make listening fail.
    return fImpl->fSocket.bind(Resolve(Address), Port, QAbstractSocket::DontShareAddress);
}

bool TQtUdpComponent::Connect(const std::string& Address, uint16_t Port) {
    fImpl->Close();
    fImpl->fDestination = Resolve(Address);
    fImpl->fDestinationPort = Port;
    if (fImpl->fDestination.isNull() || Port == 0) {
        return false;
    }
    return fImpl->fSocket.bind(QHostAddress::Any, 0);
}

bool TQtUdpComponent::Connected() const {
    return fImpl->fSocket.state() == QAbstractSocket::BoundState;
}

std::string TQtUdpComponent::Get() {
    const QByteArray data = fImpl->fCurrent.data();
    return std::string(data.constData(), static_cast<size_t>(data.size()));
}

TUdpPeer TQtUdpComponent::Peer() const {
    const int port = fImpl->fCurrent.senderPort();
    return {AddressText(fImpl->fCurrent.senderAddress()), static_cast<uint16_t>(port < 0 ? 0 : port)};
}

int TQtUdpComponent::Send(const std::string& Data) {
    if (!Connected() || fImpl->fDestination.isNull()) {
        return -1;
    }
    return fImpl->Write(Data, fImpl->fDestination, fImpl->fDestinationPort);
}

int TQtUdpComponent::SendTo(const std::string& Data, const TUdpPeer& To) {
    if (!Connected()) {
        return -1;
    }
    return fImpl->Write(Data, QHostAddress(QString::fromStdString(To.Address)), To.Port);
}
