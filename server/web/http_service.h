#pragma once
// The web service's HTTP side, on the server's event loop: it listens as [web] says (HTTPS with a
// certificate; plain HTTP on a loopback address only), turns each request into a THttpCall for the
// handler, and writes the handler's answer, now or later, with the headers every answer carries.
// It refuses what no handler should see: bodies over 1 MB (413), and a connection that sends more
// than that without ending a request is answered 413 and closed before it is read further.
#include <QAbstractHttpServer>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "json_text.h"
#include "web_settings.h"

class QTcpServer;
class QTcpSocket;

// The largest request body read.
constexpr qsizetype MaxBodyBytes = 1024 * 1024;

struct THttpCall {
    std::string Method;
    // As sent, percent-escapes left as they are.
    std::string Path;
    std::map<std::string, std::string> Query;
    std::string Body;
    // Header names in lower case.
    std::map<std::string, std::string> Headers;
    std::string Address;

    std::string Header(const std::string& LowerCaseName) const;
    std::string Cookie(const std::string& Name) const;
};

struct THttpAnswer {
    int Status = 200;
    std::string Body;
    std::string ContentType = "application/json; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> Headers;
};
THttpAnswer JsonAnswer(int Status, std::string Body);
THttpAnswer ErrorAnswer(int Status, const std::string& Text);
// 405 for a path that answers only the methods Allowed ("GET, POST"), which it names.
THttpAnswer MethodNotAllowed(const std::string& Allowed);

using TRespond = std::function<void(THttpAnswer Answer)>;
using THttpHandler = std::function<void(const THttpCall& Call, TRespond Respond)>;

class THttpService : public QAbstractHttpServer {
public:
    explicit THttpService(THttpHandler Handler);
    ~THttpService() override;

    // Listens as Settings say; false, with the cause in the trace, when it does not.
    bool Start(const TWebSettings& Settings);
    bool Secure() const { return fSecure; }
    uint16_t Port() const;
    // Takes in, without waiting, the connections and the calls that arrived meanwhile, each call
    // through the handler, and sends what is ready to leave: while a long request holds the loop, a
    // browser's short read is answered in between. A connection whose call is being handled is left
    // for later.
    void TakeArrived();

protected:
    bool handleRequest(const QHttpServerRequest& Request, QTcpSocket* Socket) override;
    void missingHandler(const QHttpServerRequest& Request, QTcpSocket* Socket) override;

private:
    // Counts what a connection sends before the service reads it.
    void Watch(QTcpSocket* Socket);
    void Write(QHttpServerResponder& Responder, const THttpAnswer& Answer) const;

    THttpHandler fHandler;
    bool fSecure = false;
    QPointer<QTcpServer> fListener;
    // The open connections, handshakes included, as TakeArrived looks at them.
    std::vector<QPointer<QTcpSocket>> fConnections;
};
