#pragma once
// A browser as the benchmark times it: one kept-alive HTTPS connection to the web service, its
// session cookie and CSRF token, and plain blocking calls with a deadline. It trusts any certificate:
// the benchmark makes the server's own, on this machine.
#include <QSslSocket>
#include <optional>
#include <string>

struct TBenchHttpReply {
    int Status = 0;
    std::string Body;
};

class TBenchBrowser {
public:
    explicit TBenchBrowser(uint16_t Port);

    // The reply, or nothing when none came within TimeoutMs.
    std::optional<TBenchHttpReply> Call(const std::string& Method, const std::string& Path,
                                        const std::string& Body = "", int TimeoutMs = 30000);
    // Whether the sign-in was accepted; the session's cookie and token are kept. A sign-in held back
    // because many are being checked (429) is tried again a second later, for up to a minute.
    bool SignIn(const std::string& Name, const std::string& Password);

private:
    bool Connect(int TimeoutMs);
    std::optional<std::string> ReadHead(int TimeoutMs);

    uint16_t fPort;
    QSslSocket fSocket;
    std::string fCookie;
    std::string fCsrf;
    std::string fSetCookie;
};
