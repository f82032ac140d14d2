#include "bench_browser.h"

#include <QDeadlineTimer>
#include <chrono>
#include <thread>

namespace {

std::string HeaderValue(const std::string& Head, const std::string& LowerCaseName) {
    std::string lower = Head;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The search runs on the lower-cased copy and the value is cut from Head, where the positions
    // are the same. The line break in front keeps the name from matching inside a value or a
    // longer name.
    const size_t at = lower.find("\r\n" + LowerCaseName + ":");
    if (at == std::string::npos) {
        return "";
    }
    // The 3 covers CR, LF and the colon. With an empty value, start lands on the next CR and the
    // result is empty.
    const size_t start = Head.find_first_not_of(' ', at + LowerCaseName.size() + 3);
    return Head.substr(start, Head.find("\r\n", start) - start);
}

// The JSON text member Name of a flat object, as the sign-in answers it.
std::string JsonText(const std::string& Json, const std::string& Name) {
    const std::string key = "\"" + Name + "\":\"";
    const size_t at = Json.find(key);
    return at == std::string::npos
               ? ""
               : Json.substr(at + key.size(), Json.find('"', at + key.size()) - at - key.size());
}

} // namespace

TBenchBrowser::TBenchBrowser(uint16_t Port) : fPort(Port) {
    fSocket.setPeerVerifyMode(QSslSocket::VerifyNone);
}

bool TBenchBrowser::Connect(int TimeoutMs) {
    if (fSocket.state() == QAbstractSocket::ConnectedState && fSocket.isEncrypted()) {
        return true;
    }
    // Drops whatever is left of a closed or half-open connection before dialling again.
    fSocket.abort();
    fSocket.connectToHostEncrypted("127.0.0.1", fPort);
    return fSocket.waitForEncrypted(TimeoutMs);
}

std::optional<std::string> TBenchBrowser::ReadHead(int TimeoutMs) {
    const QDeadlineTimer deadline(TimeoutMs);
    QByteArray head;
    // Taken one character at a time, so that the first bytes of the body stay in the socket for
    // Call.
    while (!head.endsWith("\r\n\r\n")) {
        if (fSocket.bytesAvailable() == 0 &&
            !fSocket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            return std::nullopt;
        }
        char c = 0;
        while (fSocket.getChar(&c)) {
            head.append(c);
            if (head.endsWith("\r\n\r\n")) {
                break;
            }
        }
    }
    return head.toStdString();
}

std::optional<TBenchHttpReply> TBenchBrowser::Call(const std::string& Method, const std::string& Path,
                                                   const std::string& Body, int TimeoutMs) {
    if (!Connect(TimeoutMs)) {
        return std::nullopt;
    }
    std::string request = Method + " " + Path +
                          " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
                          "Content-Length: " + std::to_string(Body.size()) + "\r\n";
    if (!fCookie.empty()) {
        request += "Cookie: " + fCookie + "\r\nX-CSRF-Token: " + fCsrf + "\r\n";
    }
    request += "\r\n" + Body;
    fSocket.write(request.data(), static_cast<qint64>(request.size()));
    const QDeadlineTimer deadline(TimeoutMs);
    const std::optional<std::string> head = ReadHead(TimeoutMs);
    if (!head) {
        return std::nullopt;
    }
    TBenchHttpReply reply;
    // In "HTTP/1.1 200 OK" the three digits start at position 9.
    reply.Status = std::stoi(head->substr(9, 3));
    // Each reply replaces it, so SignIn must take its cookie before another Call.
    fSetCookie = HeaderValue(*head, "set-cookie");
    // The leading "0" makes a missing header a length of 0 and leaves "125" as 125.
    const size_t length = std::stoul("0" + HeaderValue(*head, "content-length"));
    while (reply.Body.size() < length) {
        if (fSocket.bytesAvailable() == 0 &&
            !fSocket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            return std::nullopt;
        }
        reply.Body += fSocket.read(static_cast<qint64>(length - reply.Body.size())).toStdString();
    }
    return reply;
}

bool TBenchBrowser::SignIn(const std::string& Name, const std::string& Password) {
    constexpr int HeldBackTries = 60;
    std::optional<TBenchHttpReply> reply;
    for (int i = 0; i < HeldBackTries; ++i) {
        reply =
            Call("POST", "/api/session", "{\"nom\":\"" + Name + "\",\"mot_de_passe\":\"" + Password + "\"}");
        if (!reply || reply->Status != 429) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (!reply || reply->Status != 200) {
        return false;
    }
    // Only the pair before the attributes is sent back: "sid=abc; Path=/" gives "sid=abc".
    fCookie = fSetCookie.substr(0, fSetCookie.find(';'));
    fCsrf = JsonText(reply->Body, "csrf");
    return true;
}
