/*
 * Turns the arguments of kestrune_clients_server into a port and a file name, or an error text.
 * The loop stops at the first bad argument or at a help request; the required options are checked
 * only after it has read everything.
 */
#include "clients_server_options.h"

#include <optional>

#include "lcommand_line.h"

const char* const ClientsServerUsage =
    "usage: kestrune_clients_server --port P --file F\n"
    "Serves the client base of F to the server: answers GRILLECLIENTSPOURKESTRUNE on UDP port P.\n"
    "  --port P   UDP port to listen on, every interface (the server's ClientsServerPort)\n"
    "  --file F   client file: a text table whose eight columns are code, company, address or\n"
    "             contact, city, country, telephone 1, telephone 2, e-mail\n"
    "Stops on SIGTERM or Ctrl-C. Exit: 0 stopped, 1 client file not usable, 2 wrong usage,\n"
    "3 port not usable.\n";

TClientsServerParse ParseClientsServerOptions(const std::vector<std::string>& Args) {
    TClientsServerParse parse;
    TClientsServerOptions& options = parse.Options;
    for (size_t i = 0; i < Args.size(); ++i) {
        const std::string& arg = Args[i];
        const bool takesValue = arg == "--port" || arg == "--file";
        if (takesValue && i + 1 >= Args.size()) {
            parse.Error = arg + " needs a value";
            return parse;
        }
        if (arg == "--port") {
            // The increment moves i onto the value, so Args[i] in the error text below is the
            // refused text, not the option.
            const std::optional<uint16_t> port = PortOption(Args[++i]);
            if (!port) {
                parse.Error = "--port takes a port from 1 to 65535, not " + Args[i];
                return parse;
            }
            options.Port = *port;
        } else if (arg == "--file") {
            options.FileName = Args[++i];
        } else if (arg == "--help" || arg == "-h") {
            options.Help = true;
            // Returning here skips the required-option checks, so --help works alone, and
            // arguments after it are not read.
            return parse;
        } else {
            parse.Error = (arg.starts_with("-") ? "unknown option " : "unexpected argument ") + arg;
            return parse;
        }
    }
    // Port 0 stands for "not given". With both options absent, only the port is reported; an empty
    // --file value counts as absent.
    if (options.Port == 0) {
        parse.Error = "--port is required";
    } else if (options.FileName.empty()) {
        parse.Error = "--file is required";
    }
    return parse;
}
