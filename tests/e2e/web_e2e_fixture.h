#pragma once
// The real server with its web service over loopback HTTPS, a certificate made for the test with
// openssl, users added with the server's own tool, and browsers that sign in and call the API.
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>

#include "e2e/server_e2e_fixture.h"

inline const std::string AminaPassword = "secret-de-amina";
inline const std::string PaulPassword = "motdepasse-de-paul";

// A loopback TCP port that nothing uses at this moment.
inline uint16_t FreeTcpPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct THttpReply {
    int Status = 0;
    std::string Body;
    std::map<std::string, std::string> Headers;

    std::string Header(const std::string& Name) const {
        const auto found = Headers.find(Name);
        return found == Headers.end() ? "" : found->second;
    }
    QJsonObject Object() const { return QJsonDocument::fromJson(QByteArray::fromStdString(Body)).object(); }
    std::string Member(const char* Name) const {
        return Object().value(QLatin1String(Name)).toString().toStdString();
    }
};

// One browser: its own session cookie and CSRF token, over HTTPS trusting the test's certificate only.
class TBrowser {
public:
    TBrowser(uint16_t Port, const QSslCertificate& Certificate) : fPort(Port) {
        fTls = QSslConfiguration::defaultConfiguration();
        fTls.setCaCertificates({Certificate});
    }

    THttpReply Call(const std::string& Method, const std::string& Path, const std::string& Body = "",
                    bool WithCsrf = true) {
        QNetworkRequest request(
            QUrl(QString::fromStdString("https://127.0.0.1:" + std::to_string(fPort) + Path)));
        request.setSslConfiguration(fTls);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        if (!fCookie.empty()) {
            request.setRawHeader("Cookie", QByteArray::fromStdString(fCookie));
        }
        if (WithCsrf && !Csrf.empty()) {
            request.setRawHeader("X-CSRF-Token", QByteArray::fromStdString(Csrf));
        }
        QNetworkReply* reply = fManager.sendCustomRequest(request, QByteArray::fromStdString(Method),
                                                          QByteArray::fromStdString(Body));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(ProgramDeadlineMs, &loop, &QEventLoop::quit);
        loop.exec();
        THttpReply result;
        result.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.Body = Text(reply->readAll());
        for (const auto& [name, value] : reply->rawHeaderPairs()) {
            result.Headers[Text(name.toLower())] = Text(value);
        }
        reply->deleteLater();
        return result;
    }

    THttpReply SignIn(const std::string& Name, const std::string& Password) {
        const THttpReply reply =
            Call("POST", "/api/session",
                 QJsonDocument(QJsonObject{{"nom", QString::fromStdString(Name)},
                                           {"mot_de_passe", QString::fromStdString(Password)}})
                     .toJson()
                     .toStdString());
        if (reply.Status == 200) {
            const std::string cookie = reply.Header("set-cookie");
            fCookie = cookie.substr(0, cookie.find(';'));
            Csrf = reply.Member("csrf");
        }
        return reply;
    }

    std::string Csrf;

private:
    uint16_t fPort;
    QSslConfiguration fTls;
    QNetworkAccessManager fManager;
    std::string fCookie;
};

class TWebE2EFixture : public TServerE2EFixture {
protected:
    // The programs, with [web] on a free port over HTTPS, MoreWeb added to it, and two users: amina
    // (saisie) and paul (lecture).
    void StartWithWeb(const std::string& Ledger, const std::string& ClientFile,
                      const std::string& MoreWeb = "") {
        QProcess openssl;
        openssl.setWorkingDirectory(QString::fromStdString(fDir.Path().string()));
        openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                  "-nodes", "-keyout", "key.pem", "-out", "cert.pem", "-days", "2", "-subj",
                                  "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        ASSERT_EQ(ExitCodeOf(openssl), 0) << Text(openssl.readAllStandardError());
        fCertificate = QSslCertificate::fromPath("cert.pem").value(0);
        fWebPort = FreeTcpPort();
        std::filesystem::create_directory("Data");
        AddUser("amina", "saisie", AminaPassword);
        AddUser("paul", "lecture", PaulPassword);
        StartPrograms(Ledger, ClientFile,
                      "\n[web]\nPort=" + std::to_string(fWebPort) + "\nCertificat=cert.pem\nCle=key.pem\n" +
                          MoreWeb);
        // The web service listens once the server answers the workstations' probe.
        ASSERT_TRUE(ClientGridOnceTheBaseArrived());
    }

    void AddUser(const std::string& Name, const std::string& Role, const std::string& Password) {
        QProcess tool;
        tool.setWorkingDirectory(QString::fromStdString(fDir.Path().string()));
        tool.start(KESTRUNE_SERVER_PATH, {"--tool", "utilisateur", "ajouter", QString::fromStdString(Name),
                                          "--role", QString::fromStdString(Role)});
        tool.write(QByteArray::fromStdString(Password + "\n"));
        tool.closeWriteChannel();
        ASSERT_EQ(ExitCodeOf(tool), 0) << Text(tool.readAllStandardError());
    }

    std::unique_ptr<TBrowser> Browser() { return std::make_unique<TBrowser>(fWebPort, fCertificate); }
    std::unique_ptr<TBrowser> SignedIn(const std::string& Name, const std::string& Password) {
        auto browser = Browser();
        EXPECT_EQ(browser->SignIn(Name, Password).Status, 200);
        return browser;
    }

    uint16_t fWebPort = 0;
    QSslCertificate fCertificate;
};
