// kestrune_clients_server: the clients server the Kestrune server fetches its client base from,
// for demonstrations and tests. It reads a client file once and answers the base request with it.
#include <QCoreApplication>
#include <iostream>

#include "client_file.h"
#include "clients_server_options.h"
#include "lcommunicator_unit.h"
#include "lprintable_line.h"
#include "ltermination_signals.h"

namespace {

enum TExitCode { ExitStopped = 0, ExitClientFile = 1, ExitUsage = 2, ExitSocket = 3 };

int Fail(TExitCode Code, const std::string& Text) {
    std::cerr << "kestrune_clients_server: " << Text << std::endl;
    return Code;
}

} // namespace

int main(int argc, char** argv) {
    const TClientsServerParse parse =
        ParseClientsServerOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parse.Options.Help) {
        std::cout << ClientsServerUsage;
        return ExitStopped;
    }
    if (!parse.Error.empty()) {
        std::cerr << "kestrune_clients_server: " << parse.Error << "\n" << ClientsServerUsage;
        return ExitUsage;
    }
    const TClientsServerOptions& options = parse.Options;
    const TClientFile clients = ReadClientFile(options.FileName);
    if (!clients.Error.empty()) {
        return Fail(ExitClientFile, clients.Error);
    }

    QCoreApplication application(argc, argv);
    TQtUdpComponent socket;
    // Any other request gets an empty reply, so that the asker is not left waiting.
    TServerCommunicator server(
        socket, options.Port,
        [&](const std::string& TheId, const std::string&, const std::string& TheSourceIP, uint16_t) {
            const bool isBaseRequest = TheId == ClientBaseRequestId;
            // The id is whatever a stranger sent: one line of ours, with nothing for the terminal to obey.
            std::cout << "kestrune_clients_server: " << PrintableLine(TheId) << " from " << TheSourceIP
                      << (isBaseRequest ? ": the base sent" : ": unknown, empty reply") << std::endl;
            return isBaseRequest ? clients.Base : std::string();
        });
    if (!server.IsConnected()) {
        return Fail(ExitSocket, "cannot listen on UDP port " + std::to_string(options.Port));
    }
    std::cout << "kestrune_clients_server: " << clients.ClientCount << " clients from " << options.FileName
              << ", listening on UDP port " << options.Port << std::endl;
    TTerminationSignals termination(&application, [] { QCoreApplication::quit(); });
    return QCoreApplication::exec();
}
