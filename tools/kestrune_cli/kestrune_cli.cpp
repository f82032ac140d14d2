// kestrune_cli: a workstation on the command line. Sends one request to the server, waits for the
// reply under the same command word and prints its message; or probes the server.
#include <QCoreApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QTimer>
#include <iostream>

#include "cli_options.h"
#include "lcommunicator_unit.h"

namespace {

const char* const SettingsFileName = "./Data/Parametres.ini";

enum TExitCode { ExitReply = 0, ExitNoReply = 1, ExitUsage = 2, ExitSocket = 3 };

int Fail(TExitCode Code, const std::string& Text) {
    std::cerr << "kestrune_cli: " << Text << std::endl;
    return Code;
}

// The address of Host: a one-shot command may wait for the resolver, which the socket never does.
// Host itself when the resolver finds nothing; connecting then fails.
std::string HostAddress(const std::string& Host) {
    const QList<QHostAddress> found = QHostInfo::fromName(QString::fromStdString(Host)).addresses();
    for (const QHostAddress& candidate : found) {
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
            return candidate.toString().toStdString();
        }
    }
    return found.isEmpty() ? Host : found.first().toString().toStdString();
}

} // namespace

int main(int argc, char** argv) {
    const TCliParse parse = ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parse.Options.Help) {
        std::cout << CliUsage;
        return ExitReply;
    }
    if (!parse.Error.empty()) {
        std::cerr << "kestrune_cli: " << parse.Error << "\n" << CliUsage;
        return ExitUsage;
    }
    const TCliOptions& options = parse.Options;
    const uint16_t port = options.Port ? *options.Port : ReadComptaServerPort(SettingsFileName).value_or(0);
    if (port == 0) {
        return Fail(ExitUsage,
                    std::string("no port: give --port, or ComptaServerPort in section [general] of ") +
                        SettingsFileName);
    }

    QCoreApplication application(argc, argv);
    const std::string server = options.Host + ":" + std::to_string(port);
    const std::string address = HostAddress(options.Host);
    int exitCode = ExitNoReply;
    bool done = false;
    // The first of the reply and the time-out ends the program; anything after it is ignored.
    auto finish = [&](int Code) {
        done = true;
        exitCode = Code;
        QCoreApplication::exit(Code);
    };
    QTimer::singleShot(static_cast<int>(options.TimeoutSeconds * 1000), [&] {
        if (done) {
            return;
        }
        std::cerr << "kestrune_cli: no reply from " << server << " within " << options.TimeoutSeconds << " s"
                  << std::endl;
        finish(ExitNoReply);
    });

    TQtUdpComponent socket;
    if (options.Probe) {
        if (!socket.Connect(address, port)) {
            return Fail(ExitSocket, "cannot open a socket towards " + server);
        }
        socket.OnReceive = [&] {
            if (!done && socket.Get() == ProbeReply) {
                std::cout << ProbeReply << std::endl;
                finish(ExitReply);
            }
        };
        if (socket.Send(ProbeRequest) <= 0) {
            return Fail(ExitSocket, "cannot send to " + server);
        }
        application.exec();
        return exitCode;
    }

    TClientCommunicator communicator(
        socket, address, port,
        [&](const std::string& TheId, const std::string& TheMsg) {
            if (!done && TheId == options.Command) {
                std::cout.write(TheMsg.data(), static_cast<std::streamsize>(TheMsg.size()));
                std::cout << std::endl;
                finish(ExitReply);
            }
        },
        "");
    if (!communicator.IsConnected()) {
        return Fail(ExitSocket, "cannot open a socket towards " + server);
    }
    communicator.SendWithLengthManagement(options.Message, options.Command);
    application.exec();
    return exitCode;
}
