/*
 * Runs the command-line program as a child process against an echo server living in the test's own
 * thread, and checks its exit code, its output and the ids that reached the server. SetUp opens
 * the server on a free port, RunCli starts the program and turns an event loop until it ends, and
 * the callback notes each id in fRequests while returning the message unchanged. An empty
 * fRequests therefore shows that no request got as far as the callback.
 */
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QUdpSocket>
#include <memory>

#include "e2e/server_e2e_fixture.h"
#include "lcommunicator_unit.h"

namespace {

struct TRun {
    // Stays -1 when the program crashed or had to be killed, so it cannot be mistaken for one of
    // the codes expected here.
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// A small echo server on the server communicator, served by this test's event loop while the
// command-line program runs.
class KestruneCliTest : public testing::Test {
protected:
    void SetUp() override {
        // Another program may take the free port before the server binds it, so up to five ports
        // are tried. The previous server is destroyed first, because the next one is given the
        // same fSocket.
        for (int attempt = 0; attempt < 5 && !(fServer && fServer->IsConnected()); ++attempt) {
            fServer.reset();
            fPort = FreeUdpPort();
            fServer = std::make_unique<TServerCommunicator>(
                fSocket, fPort,
                [this](const std::string& Id, const std::string& Msg, const std::string&, uint16_t) {
                    fRequests.push_back(Id);
                    return Msg;
                });
        }
        ASSERT_TRUE(fServer->IsConnected());
    }

    TRun RunCli(const QStringList& Args, const QString& WorkDir = QString()) {
        QProcess cli;
        if (!WorkDir.isEmpty()) {
            cli.setWorkingDirectory(WorkDir);
        }
        // The echo server answers from this thread, so a blocking waitForFinished would keep it
        // from replying; the loop serves both the socket and the process.
        QEventLoop loop;
        QObject::connect(&cli, &QProcess::finished, &loop, &QEventLoop::quit);
        // A program that cannot be started never emits finished, and this signal ends the loop in
        // its place.
        QObject::connect(&cli, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        QTimer::singleShot(ProgramDeadlineMs, &loop, &QEventLoop::quit);
        cli.start(KESTRUNE_CLI_PATH, Args);
        loop.exec();
        // Still running here means that the timer ended the loop.
        if (cli.state() != QProcess::NotRunning) {
            cli.kill();
            cli.waitForFinished();
            ADD_FAILURE() << "kestrune_cli did not end in time";
            return {};
        }
        const QByteArray out = cli.readAllStandardOutput();
        const QByteArray err = cli.readAllStandardError();
        // Built with explicit sizes, so that a zero byte in the output would not cut the text
        // short.
        return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1,
                std::string(out.constData(), static_cast<size_t>(out.size())),
                std::string(err.constData(), static_cast<size_t>(err.size()))};
    }

    QString Port() const { return QString::number(fPort); }

    // Declared first, so that the application exists before the Qt objects below and outlives
    // them.
    TQtApplicationForTests fQt;
    TQtUdpComponent fSocket;
    uint16_t fPort = 0;
    std::vector<std::string> fRequests;
    // Declared last, hence destroyed first, while fSocket and the fRequests its callback fills
    // still exist.
    std::unique_ptr<TServerCommunicator> fServer;
};

} // namespace

TEST_F(KestruneCliTest, LongMessageTravelsBothWaysIntact) {
    // The text holds separators, the word that opens a chunk header and two-byte letters, all of
    // which must pass as plain content.
    std::string message = "début;partiel;1;";
    while (message.size() < 100000) {
        message += "é;x" + std::to_string(message.size());
    }
    // The last piece starts at byte 99995, so the cut falls after "é;x9" and not inside an é,
    // which would not survive the conversion to QString.
    message.resize(100000);
    const TRun run = RunCli({"--port", Port(), "ECHO", QString::fromUtf8(message.data(), 100000)});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, message + "\n");
    // A single entry: the chunks were joined before the callback ran, once.
    EXPECT_EQ(fRequests, std::vector<std::string>{"ECHO"});
}

TEST_F(KestruneCliTest, ProbeGetsOkWithoutReachingTheCallback) {
    const TRun run = RunCli({"--host", "localhost", "--port", Port(), "--probe"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "ok\n");
    EXPECT_TRUE(fRequests.empty());
}

TEST_F(KestruneCliTest, PortComesFromTheServerSettingsTakenModulo65536) {
    TScopedWorkDir dir;
    std::filesystem::create_directory("Data");
    // The sum is an int and does not wrap: port 40000 is written as 105536, and 105536 modulo
    // 65536 is 40000 again. The other port is there to be ignored.
    WriteWholeFile("Data/Parametres.ini", "[general]\r\nComptaServerPort=" + std::to_string(fPort + 65536) +
                                              "\r\nClientsServerPort=2\r\n");
    const TRun run = RunCli({"PING", ""}, QString::fromStdString(dir.Path().string()));
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // The echo of an empty message is empty, which leaves only the line break the program adds.
    EXPECT_EQ(run.Out, "\n");
    EXPECT_EQ(fRequests, std::vector<std::string>{"PING"});
}

TEST_F(KestruneCliTest, NoReplyAndWrongUsageEndWithTheirOwnCodes) {
    // An empty folder without Data/Parametres.ini, so that the case without --port finds no port
    // in settings either.
    TScopedWorkDir dir;
    // Nobody answers on this port; the short timeout keeps the two cases that use it brief.
    const QString silentPort = QString::number(FreeUdpPort());
    const struct {
        QStringList Args;
        int ExitCode;
        std::string ErrBegins;
    } cases[] = {
        {{"--port", silentPort, "--timeout", "0.3", "ECHO", "x"},
         1,
         "kestrune_cli: no reply from 127.0.0.1:"},
        {{"--port", silentPort, "--timeout", "0.3", "--probe"}, 1, "kestrune_cli: no reply from 127.0.0.1:"},
        {{"ECHO"}, 2, "kestrune_cli: no port"},
        {{"--port", "0", "ECHO"}, 2, "kestrune_cli: --port takes"},
        {{"--port", Port()}, 2, "kestrune_cli: give one COMMAND"},
        {{"--port", Port(), "A;B"}, 2, "kestrune_cli: COMMAND must be"},
        {{"--port", Port(), "--probe", "ECHO"}, 2, "kestrune_cli: --probe takes no COMMAND"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Args.join(' ').toStdString());
        const TRun run = RunCli(row.Args, QString::fromStdString(dir.Path().string()));
        EXPECT_EQ(run.ExitCode, row.ExitCode);
        EXPECT_TRUE(run.Err.starts_with(row.ErrBegins)) << run.Err;
    }
    // Several wrong usages name the live server's port, so this shows that they were refused
    // before any request was made.
    EXPECT_TRUE(fRequests.empty());
}
