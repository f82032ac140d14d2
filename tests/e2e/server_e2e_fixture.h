#pragma once
// The real server and clients server in a temporary working folder, driven over loopback UDP as a
// workstation drives them.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkDatagram>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "lcommunicator_unit.h"
#include "support/qt_application.h"
#include "support/scoped_work_dir.h"

// Every wait on the programs is bounded by this, so that a lost datagram or a hung program fails a
// test instead of holding it; generous, for a loaded machine and a sanitizer build.
inline constexpr int ProgramDeadlineMs = 30000;

// A loopback port that nothing uses at this moment.
inline uint16_t FreeUdpPort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress);
    return probe.localPort();
}

// The server's settings: it serves on ComptaPort and asks the clients server on ClientsPort; More
// follows section [general].
inline void WriteSettings(uint16_t ComptaPort, uint16_t ClientsPort, const std::string& More = "") {
    WriteWholeFile("Data/Parametres.ini", "[general]\nComptaServerPort=" + std::to_string(ComptaPort) +
                                              "\nClientsServerIP=127.0.0.1\nClientsServerPort=" +
                                              std::to_string(ClientsPort) + "\n" + More);
}

// Sends the bare probe until "ok" comes back: the program listens.
inline bool AnswersProbe(uint16_t Port) {
    QUdpSocket socket;
    socket.bind(QHostAddress::LocalHost, 0);
    const QDeadlineTimer deadline(ProgramDeadlineMs);
    while (!deadline.hasExpired()) {
        socket.writeDatagram(ProbeRequest, QHostAddress::LocalHost, Port);
        while (socket.waitForReadyRead(200)) {
            while (socket.hasPendingDatagrams()) {
                if (socket.receiveDatagram().data() == ProbeReply) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Waits for the program's end; its exit code, or nothing when it crashed or is still running.
inline std::optional<int> ExitCodeOf(QProcess& Program) {
    if (!Program.waitForFinished(ProgramDeadlineMs) || Program.exitStatus() != QProcess::NormalExit) {
        return std::nullopt;
    }
    return Program.exitCode();
}

// The server writes ./trace.txt once the pass that reported has ended, so it may come just after
// the reply.
inline bool TraceFileHolds(const std::string& Expected) {
    const QDeadlineTimer deadline(ProgramDeadlineMs);
    while (ReadWholeFile("trace.txt").find(Expected) == std::string::npos) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

inline std::string Text(const QByteArray& Bytes) {
    return std::string(Bytes.constData(), static_cast<size_t>(Bytes.size()));
}
// A fresh working folder for the real programs over loopback UDP, and a workstation to ask them.
// The lines of a program's output.
inline std::vector<std::string> Lines(const std::string& Text) {
    std::vector<std::string> lines;
    std::istringstream stream(Text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// How an operator tool ended: its exit code (nothing when it crashed or was killed) and its output.
struct TToolRun {
    std::optional<int> ExitCode;
    std::string Out;
    std::string Err;
};

class TServerE2EFixture : public testing::Test {
protected:
    // `kestrune_server ARGS` in the working folder, run as from a terminal without any display,
    // whatever the tests' environment holds; Prepare sets up the process further before it starts.
    TToolRun RunTool(const QStringList& Args, int DeadlineMs = ProgramDeadlineMs,
                     const std::function<void(QProcess&)>& Prepare = nullptr) {
        QProcess tool;
        tool.setWorkingDirectory(QString::fromStdString(fDir.Path().string()));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
            environment.remove(name);
        }
        tool.setProcessEnvironment(environment);
        if (Prepare) {
            Prepare(tool);
        }
        tool.start(KESTRUNE_SERVER_PATH, Args);
        TToolRun run;
        if (tool.waitForFinished(DeadlineMs) && tool.exitStatus() == QProcess::NormalExit) {
            run.ExitCode = tool.exitCode();
        } else {
            tool.kill();
            tool.waitForFinished();
        }
        run.Out = Text(tool.readAllStandardOutput());
        run.Err = Text(tool.readAllStandardError());
        return run;
    }

    // Fills the folder with the server's Data/ (the shipped reference tables, LedgerText, settings with
    // free ports then MoreSettings) and the client file ClientFileText, and starts both programs in
    // it: first the clients server, so that the base request sent at the server's start-up finds it
    // listening.
    void StartPrograms(const std::string& LedgerText, const std::string& ClientFileText,
                       const std::string& MoreSettings = "") {
        std::filesystem::copy(std::filesystem::path(KESTRUNE_SOURCE_DIR) / "Data", "Data");
        WriteWholeFile("Data/Paiements.xml", LedgerText);
        WriteWholeFile("clients.db", ClientFileText);
        fComptaPort = FreeUdpPort();
        do {
            fClientsPort = FreeUdpPort();
        } while (fClientsPort == fComptaPort);
        WriteSettings(fComptaPort, fClientsPort, MoreSettings);

        Start(fClientsServer, KESTRUNE_CLIENTS_SERVER_PATH,
              {"--port", QString::number(fClientsPort), "--file", "clients.db"});
        ASSERT_TRUE(AnswersProbe(fClientsPort)) << Text(fClientsServer.readAllStandardError());
        Start(fServer, KESTRUNE_SERVER_PATH, {"--headless"});
        ASSERT_TRUE(AnswersProbe(fComptaPort)) << Text(fServer.readAllStandardError());

        fClient = std::make_unique<TClientCommunicator>(
            fSocket, "127.0.0.1", fComptaPort,
            [this](const std::string& TheId, const std::string& TheMsg) {
                fReplies.push_back({TheId, TheMsg});
            },
            "");
    }

    void TearDown() override {
        fClient.reset();
        for (QProcess* program : {&fServer, &fClientsServer}) {
            if (program->state() != QProcess::NotRunning) {
                program->kill();
                program->waitForFinished(ProgramDeadlineMs);
            }
        }
    }

    void Start(QProcess& Program, const char* Path, const QStringList& Args) {
        Program.setWorkingDirectory(QString::fromStdString(fDir.Path().string()));
        Program.start(Path, Args);
        ASSERT_TRUE(Program.waitForStarted(ProgramDeadlineMs)) << Path;
    }

    // One request as a workstation sends it; the message of the reply under the same id, or
    // nothing when none came in time.
    std::optional<std::string> Request(const std::string& Command, const std::string& Message = "") {
        fReplies.clear();
        fClient->SendWithLengthManagement(Message, Command);
        const QDeadlineTimer deadline(ProgramDeadlineMs);
        while (!deadline.hasExpired()) {
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
            for (const auto& [id, message] : fReplies) {
                if (id == Command) {
                    return message;
                }
            }
        }
        return std::nullopt;
    }

    // The client grid, once the server has received the client base: it is asked for at start-up
    // and arrives in chunks, so the first grids may still be empty.
    std::optional<std::string> ClientGridOnceTheBaseArrived() {
        const QDeadlineTimer deadline(ProgramDeadlineMs);
        std::optional<std::string> grid;
        while (!deadline.hasExpired() && (grid = Request("GRILLECLIENTS")) && grid->empty()) {
            QThread::msleep(100);
        }
        return grid;
    }

    // SIGTERM acts as closing the window: the final save, then exit code 0.
    void StopServerAndExpectCleanExit() {
        fServer.terminate();
        EXPECT_EQ(ExitCodeOf(fServer), 0) << Text(fServer.readAllStandardError());
    }

    TQtApplicationForTests fQt;
    TScopedWorkDir fDir;
    uint16_t fComptaPort = 0;
    uint16_t fClientsPort = 0;
    QProcess fClientsServer;
    QProcess fServer;
    TQtUdpComponent fSocket;
    std::vector<std::pair<std::string, std::string>> fReplies;
    std::unique_ptr<TClientCommunicator> fClient;
};
