/*
 * Starts the HTTP service on a local port and talks to it over a raw socket, so that status line,
 * headers and body are checked as sent. The tests cover which addresses and certificates let it
 * start, and how it answers bodies over the size limit. The service has to be started before an
 * exchange, which uses the port it reports.
 */
#include "web/http_service.h"

#include <QTcpSocket>
#include <gtest/gtest.h>

#include "support/captured_messages.h"
#include "support/qt_application.h"

namespace {

TWebSettings Listening(const std::string& Address, const std::string& Certificate = "",
                       const std::string& Key = "") {
    TWebSettings settings;
    settings.Adresse = Address;
    settings.Certificat = Certificate;
    settings.Cle = Key;
    return settings;
}

class HttpServiceTest : public testing::Test {
protected:
    // The raw answer to what a client sends, until the service closes the connection or sent a
    // whole answer.
    std::string Exchange(uint16_t Port, const std::string& Sent) {
        QTcpSocket socket;
        socket.connectToHost("127.0.0.1", Port);
        EXPECT_TRUE(ProcessEventsUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        std::string answer;
        // Sending in pieces lets the loop notice that the service has closed the connection and
        // stop there. Each wait is bounded, so a service that no longer reads cannot hang the
        // test.
        for (size_t at = 0; at < Sent.size() && socket.state() == QAbstractSocket::ConnectedState;) {
            const size_t piece = std::min<size_t>(64 * 1024, Sent.size() - at);
            socket.write(Sent.data() + at, static_cast<qint64>(piece));
            at += piece;
            ProcessEventsUntil([&] { return socket.bytesToWrite() == 0; }, std::chrono::seconds(2));
        }
        ProcessEventsUntil(
            [&] {
                // Reading comes before the state test, so bytes that arrived just before the close
                // are kept. The final brace ends the wait for a JSON answer on a connection left
                // open; after ten seconds whatever came is returned.
                answer += socket.readAll().toStdString();
                return socket.state() != QAbstractSocket::ConnectedState || answer.ends_with("}");
            },
            std::chrono::seconds(10));
        return answer;
    }

    // Members are destroyed in reverse order, so the service goes before the Qt application
    // declared here; keep this one first.
    TQtApplicationForTests fQt;
    TScopedWorkDir fDir;
    TCapturedMessages fMessages;
    // Echoes the path under "chemin", so that word in an answer shows that the handler was
    // reached.
    THttpService fService{[](const THttpCall& Call, TRespond Respond) {
        Respond(JsonAnswer(200, "{\"chemin\":" + JsonString(Call.Path) + "}"));
    }};
};

} // namespace

// Without a certificate, only this machine is served, over plain HTTP.
TEST_F(HttpServiceTest, PlainHttpIsServedOnALoopbackAddressOnly) {
    EXPECT_FALSE(fService.Start(Listening("0.0.0.0")));
    ASSERT_EQ(fMessages.Errors().size(), 1U);
    EXPECT_NE(fMessages.Errors()[0].find("n'ecoute que sur une adresse locale"), std::string::npos);
    EXPECT_FALSE(fService.Start(Listening("serveur.local")));
    // The address is local this time: it is the certificate that makes the start fail, with no
    // falling back to plain HTTP.
    EXPECT_FALSE(fService.Start(
        {.Port = 0, .Adresse = "127.0.0.1", .Certificat = "absent.pem", .Cle = "absente.pem"}));

    ASSERT_TRUE(fService.Start(Listening("127.0.0.1")));
    EXPECT_FALSE(fService.Secure());
    const std::string answer = Exchange(fService.Port(), "GET /api/x HTTP/1.1\r\nHost: l\r\n\r\n");
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
    EXPECT_NE(answer.find("X-Content-Type-Options: nosniff\r\n"), std::string::npos);
    EXPECT_EQ(answer.find("Strict-Transport-Security"), std::string::npos);
    EXPECT_TRUE(answer.ends_with("{\"chemin\":\"/api/x\"}")) << answer;
}

// A body over 1 MB is refused before the handler sees it, and a connection that keeps sending without
// ending its request is answered and closed before the service holds all of it.
TEST_F(HttpServiceTest, BodiesOverTheLimitAreRefused) {
    ASSERT_TRUE(fService.Start(Listening("127.0.0.1")));
    const std::string over(MaxBodyBytes + 1, 'x');
    const std::string whole = Exchange(
        fService.Port(), "POST /api/x HTTP/1.1\r\nHost: l\r\nContent-Length: " + std::to_string(over.size()) +
                             "\r\n\r\n" + over);
    EXPECT_TRUE(whole.starts_with("HTTP/1.1 413")) << whole.substr(0, 200);
    EXPECT_EQ(whole.find("chemin"), std::string::npos);

    // The announced 50000000 bytes never all come, so an answer can only be given on an unfinished
    // request.
    const std::string endless =
        Exchange(fService.Port(), "POST /api/x HTTP/1.1\r\nHost: l\r\nContent-Length: 50000000\r\n\r\n" +
                                      std::string(3 * MaxBodyBytes, 'x'));
    EXPECT_TRUE(endless.starts_with("HTTP/1.1 413")) << endless.substr(0, 200);
}
