/*
 * Puts Qt's HTTP server behind a single handler function. Start makes a TLS or a plain listener,
 * and either one passes a new socket to Watch, which starts its byte count and idle timer, before
 * the server reads from it. A parsed request reaches handleRequest, becomes a THttpCall and goes
 * to the handler with a respond function that ends in Write. What is known of a connection sits on
 * its socket, as two properties and a child timer, and goes with it. TakeArrived does the event
 * loop's work by hand while a handler runs long.
 */
#include "http_service.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QUrlQuery>
#include <poll.h>

#include "ltrace_unit.h"

namespace {

// What a request may send beyond its body: its request line and headers.
constexpr qint64 MaxHeadBytes = 64 * 1024;
// The bytes a connection sent since its last request was read, kept on the socket.
const char* const UnreadBytes = "kestrune_unread";
// Set on a connection while its call is handled: reading it again then would hand the same request
// over twice.
const char* const Handling = "kestrune_handling";
// A connection that ends no request for this long is closed: a browser opens another when it needs
// one, and a stranger cannot hold connections open by sending a request a byte at a time.
constexpr int IdleConnectionMs = 120000;

// A method outside these seven gives an empty string, not a null pointer, which std::string could
// not be built from.
const char* MethodName(QHttpServerRequest::Method Method) {
    switch (Method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "";
    }
}

std::string Bytes(const QByteArray& Array) {
    return std::string(Array.constData(), static_cast<size_t>(Array.size()));
}

QByteArray Array(const std::string& Text) {
    return QByteArray(Text.data(), static_cast<qsizetype>(Text.size()));
}

// The plain listener hands on each connection as the default does, once it is watched.
class TPlainListener : public QTcpServer {
public:
    explicit TPlainListener(std::function<void(QTcpSocket*)> Watch) : fWatch(std::move(Watch)) {}

protected:
    // Watch has to come before addPendingConnection: slots run in the order they were connected,
    // so its readyRead slot then counts the bytes before the server's own slot takes them out of
    // the socket.
    void incomingConnection(qintptr Handle) override {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(Handle);
        fWatch(socket);
        addPendingConnection(socket);
    }

private:
    std::function<void(QTcpSocket*)> fWatch;
};

std::optional<QSslConfiguration> ReadTls(const TWebSettings& Settings) {
    QFile certificateFile(QString::fromStdString(Settings.Certificat));
    QFile keyFile(QString::fromStdString(Settings.Cle));
    if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        M.Error("Service web : certificat ou cle illisible :", Settings.Certificat, Settings.Cle);
        return std::nullopt;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certificateFile.readAll(), QSsl::Pem);
    const QByteArray keyText = keyFile.readAll();
    // QSslKey must be told the algorithm and comes out null when the PEM text holds another kind,
    // so EC is tried first and RSA second.
    QSslKey key(keyText, QSsl::Ec, QSsl::Pem);
    if (key.isNull()) {
        key = QSslKey(keyText, QSsl::Rsa, QSsl::Pem);
    }
    if (chain.isEmpty() || key.isNull()) {
        M.Error("Service web : certificat ou cle PEM illisible :", Settings.Certificat, Settings.Cle);
        return std::nullopt;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

// Whether Descriptor has something to read at this moment. Asked before a socket's wait for it: a
// wait that finds nothing reports a timeout, as an error, to whatever watches the socket.
bool Readable(qintptr Descriptor) {
    // The zero timeout makes poll return at once. It also gives 1 for a hangup or an error, so a
    // socket whose peer has left is still read and learns of it.
    pollfd polled{static_cast<int>(Descriptor), POLLIN, 0};
    return Descriptor >= 0 && poll(&polled, 1, 0) == 1;
}

// Headers every answer carries: no script, frame, referrer or guessed type, and no cache.
const std::vector<std::pair<std::string, std::string>>& SecurityHeaders() {
    static const std::vector<std::pair<std::string, std::string>> headers = {
        {"Content-Security-Policy",
         "default-src 'none'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'"},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        {"X-Frame-Options", "DENY"},
        {"Cache-Control", "no-store"},
    };
    return headers;
}

} // namespace

// handleRequest stores the names in lower case, so a name with a capital finds nothing. An absent
// header and an empty one both give "".
std::string THttpCall::Header(const std::string& LowerCaseName) const {
    const auto found = Headers.find(LowerCaseName);
    return found == Headers.end() ? "" : found->second;
}

std::string THttpCall::Cookie(const std::string& Name) const {
    const std::string cookies = Header("cookie");
    size_t pos = 0;
    while (pos < cookies.size()) {
        // For "a=1; sid=xyz" and the name "sid", the first pair is "a=1"; the next starts at 4 as
        // " sid=xyz", loses its space and gives "xyz". The last pair has no ';', and min turns
        // npos into the end of the text.
        const size_t end = std::min(cookies.find(';', pos), cookies.size());
        std::string_view pair(cookies.data() + pos, end - pos);
        while (pair.starts_with(' ')) {
            pair.remove_prefix(1);
        }
        // The '=' is part of the match, so "sid" does not pick up "sid2=...". The first cookie of
        // that name wins.
        if (pair.starts_with(Name + "=")) {
            return std::string(pair.substr(Name.size() + 1));
        }
        pos = end + 1;
    }
    return "";
}

THttpAnswer JsonAnswer(int Status, std::string Body) {
    return {.Status = Status,
            .Body = std::move(Body),
            .ContentType = "application/json; charset=utf-8",
            .Headers = {}};
}

THttpAnswer ErrorAnswer(int Status, const std::string& Text) {
    return JsonAnswer(Status, JsonError(Text));
}

THttpAnswer MethodNotAllowed(const std::string& Allowed) {
    THttpAnswer answer = ErrorAnswer(405, "methode refusee pour ce chemin");
    answer.Headers.emplace_back("Allow", Allowed);
    return answer;
}

THttpService::THttpService(THttpHandler Handler) : fHandler(std::move(Handler)) {}

THttpService::~THttpService() = default;

bool THttpService::Start(const TWebSettings& Settings) {
    const QHostAddress address(QString::fromStdString(Settings.Adresse));
    if (address.isNull()) {
        M.Error("Service web : [web] Adresse n'est pas une adresse IP :", Settings.Adresse);
        return false;
    }
    // One of the two settings is enough to choose HTTPS: half a pair then fails in ReadTls, and
    // the service does not fall back to plain HTTP.
    const bool tls = !Settings.Certificat.empty() || !Settings.Cle.empty();
    if (!tls && !address.isLoopback()) {
        M.Error(
            "Service web : sans [web] Certificat ni Cle, il n'ecoute que sur une adresse locale (127.0.0.1), "
            "pas sur",
            Settings.Adresse);
        return false;
    }
    if (tls) {
        const std::optional<QSslConfiguration> configuration = ReadTls(Settings);
        if (!configuration) {
            return false;
        }
        auto* listener = new QSslServer(this);
        listener->setSslConfiguration(*configuration);
        // This signal comes before the handshake ends, so a connection that never finishes its
        // handshake is also under the idle timer.
        QObject::connect(listener, &QSslServer::startedEncryptionHandshake, this,
                         [this](QSslSocket* Socket) { Watch(Socket); });
        fListener = listener;
    } else {
        fListener = new TPlainListener([this](QTcpSocket* Socket) { Watch(Socket); });
        fListener->setParent(this);
    }
    if (!fListener->listen(address, Settings.Port)) {
        M.Error("Service web : ecoute impossible sur", Settings.Adresse + ":" + std::to_string(Settings.Port),
                ":", fListener->errorString().toStdString());
        // Deleting the listener clears the QPointer, so after a failed start Port gives 0 and
        // TakeArrived returns at once.
        delete fListener;
        return false;
    }
    fSecure = tls;
    bind(fListener);
    M.Mess("Service web : " + std::string(tls ? "https" : "http") + "://" + Settings.Adresse + ":" +
           std::to_string(Port()) + "/");
    return true;
}

uint16_t THttpService::Port() const {
    return fListener ? fListener->serverPort() : 0;
}

void THttpService::TakeArrived() {
    if (!fListener) {
        return;
    }
    // A new connection is watched as it is accepted, and read below with the others.
    if (Readable(fListener->socketDescriptor())) {
        fListener->waitForNewConnection(0);
    }
    for (size_t i = 0; i < fConnections.size(); ++i) {
        // A call handed over below may lead back here and to Watch, which adds to and erases from
        // fConnections. An index and a copied QPointer stay valid through that, where an iterator
        // or a reference would not.
        const QPointer<QTcpSocket> socket = fConnections[i];
        if (!socket || socket->state() != QAbstractSocket::ConnectedState ||
            socket->property(Handling).toBool()) {
            continue;
        }
        // Hands what came (a handshake's next step, or a call) over as the loop would, then sends what
        // the answers wrote.
        if (Readable(socket->socketDescriptor())) {
            socket->waitForReadyRead(0);
        }
        if (socket) {
            socket->flush();
        }
    }
}

void THttpService::Watch(QTcpSocket* Socket) {
    // The connections gone meanwhile leave the list as new ones come: it holds the open ones.
    std::erase_if(fConnections, [](const QPointer<QTcpSocket>& Open) { return !Open; });
    fConnections.emplace_back(Socket);
    Socket->setProperty(UnreadBytes, qint64(0));
    // As a child of the socket the timer dies with it, and handleRequest can find it there to
    // start it again. Arriving bytes do not restart it, only a complete request does.
    auto* idle = new QTimer(Socket);
    idle->setSingleShot(true);
    QObject::connect(idle, &QTimer::timeout, Socket, &QTcpSocket::abort);
    idle->start(IdleConnectionMs);
    QObject::connect(Socket, &QTcpSocket::readyRead, Socket, [Socket] {
        // The server's own slot empties the socket after this one, so bytesAvailable holds only
        // what is new and the sum is what came since the last request. The limit is 1048576 +
        // 65536 = 1114112 bytes; one more is refused.
        const qint64 unread = Socket->property(UnreadBytes).toLongLong() + Socket->bytesAvailable();
        Socket->setProperty(UnreadBytes, unread);
        if (unread <= MaxBodyBytes + MaxHeadBytes) {
            return;
        }
        const std::string body = JsonError("requete trop grande (1 Mo au plus)");
        // Emptying the socket leaves the server's slot nothing to parse. No request exists yet to
        // make a responder from, so the answer is written out by hand; disconnectFromHost sends it
        // before it closes.
        Socket->readAll();
        Socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json; charset=utf-8\r\n"
                      "Connection: close\r\nContent-Length: " +
                      QByteArray::number(static_cast<qsizetype>(body.size())) + "\r\n\r\n" + Array(body));
        Socket->disconnectFromHost();
    });
}

bool THttpService::handleRequest(const QHttpServerRequest& Request, QTcpSocket* Socket) {
    // The request is complete: the count and the idle time start afresh for the next one on this
    // connection.
    Socket->setProperty(UnreadBytes, qint64(0));
    if (auto* idle = Socket->findChild<QTimer*>()) {
        idle->start(IdleConnectionMs);
    }
    // std::function needs a copyable target and a responder can only be moved, so it is shared.
    // That also keeps it alive for a handler that answers after this method has returned.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(Request, Socket));
    const QPointer<QTcpSocket> socket(Socket);
    TRespond respond = [this, responder, socket](THttpAnswer Answer) {
        // The browser may have gone meanwhile.
        if (socket && socket->isOpen()) {
            Write(*responder, Answer);
        }
    };
    // Watch counts head and body together, so a body slightly too large gets past it: 1048577
    // bytes with a head of 500 make 1049077, under its limit, and are refused here.
    if (Request.body().size() > MaxBodyBytes) {
        respond(ErrorAnswer(413, "requete trop grande (1 Mo au plus)"));
        return true;
    }
    THttpCall call{.Method = MethodName(Request.method()),
                   .Path = Request.url().path(QUrl::FullyEncoded).toStdString(),
                   .Query = {},
                   .Body = Bytes(Request.body()),
                   .Headers = {},
                   .Address = Request.remoteAddress().toString().toStdString()};
    for (const auto& [name, value] : Request.query().queryItems(QUrl::FullyDecoded)) {
        // A name given twice keeps its last value: "a=1&a=2" gives "2". The same goes for the
        // headers below.
        call.Query[name.toStdString()] = value.toStdString();
    }
    for (const auto& [name, value] : Request.headers()) {
        call.Headers[Bytes(name.toLower())] = Bytes(value);
    }
    // The mark covers the time the handler runs, not the wait for a later answer. TakeArrived,
    // called from inside the handler, then skips this socket. The socket may be destroyed in the
    // meantime, hence the test before the mark is removed.
    Socket->setProperty(Handling, true);
    fHandler(call, std::move(respond));
    if (socket) {
        socket->setProperty(Handling, false);
    }
    // True tells the server that the request is taken; with false it would turn to missingHandler.
    return true;
}

void THttpService::missingHandler(const QHttpServerRequest& Request, QTcpSocket* Socket) {
    QHttpServerResponder responder = makeResponder(Request, Socket);
    Write(responder, ErrorAnswer(404, "chemin inconnu"));
}

void THttpService::Write(QHttpServerResponder& Responder, const THttpAnswer& Answer) const {
    // The responder sends each part as it is given, so the order is fixed: status line, headers,
    // then body.
    Responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(Answer.Status));
    for (const auto& [name, value] : SecurityHeaders()) {
        // An answer may name its own policy (the pages do): two would both hold, the stricter winning.
        const bool replaced = std::any_of(Answer.Headers.begin(), Answer.Headers.end(),
                                          [&name](const auto& Header) { return Header.first == name; });
        if (!replaced) {
            Responder.writeHeader(Array(name), Array(value));
        }
    }
    // Browsers heed this header over HTTPS only. The age is in seconds, 365 days.
    if (fSecure) {
        Responder.writeHeader("Strict-Transport-Security", "max-age=31536000");
    }
    for (const auto& [name, value] : Answer.Headers) {
        Responder.writeHeader(Array(name), Array(value));
    }
    if (!Answer.Body.empty()) {
        Responder.writeHeader("Content-Type", Array(Answer.ContentType));
    }
    // Sent for an empty body too, as 0: on a connection that stays open, the browser needs it to
    // know where the answer ends.
    Responder.writeHeader("Content-Length", QByteArray::number(static_cast<qsizetype>(Answer.Body.size())));
    Responder.writeBody(Answer.Body.data(), static_cast<qint64>(Answer.Body.size()));
}
