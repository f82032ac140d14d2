/*
 * Turns the arguments of kestrune_cli into options or an error text, and looks up the fallback
 * port in the settings file. ParseCliOptions reads the list from left to right, sets positional
 * words aside and judges them only once the list is finished. It returns at the first error with
 * the options read so far still filled in, so a caller must look at Help and Error before using
 * them. ReadComptaServerPort is a separate step for when Port stays unset.
 */
#include "cli_options.h"

#include <charconv>

#include "lcommand_line.h"
#include "lcommunicator_framing.h"
#include "lfile_lines.h"
#include "lini_manager_unit.h"

const char* const CliUsage =
    "usage: kestrune_cli [--host H] [--port P] [--timeout S] COMMAND [MESSAGE]\n"
    "       kestrune_cli [--host H] [--port P] [--timeout S] --probe\n"
    "Sends COMMAND;MESSAGE to the server and prints the message of its reply.\n"
    "  --host H      server address or name (default 127.0.0.1)\n"
    "  --port P      server port (default ComptaServerPort of ./Data/Parametres.ini)\n"
    "  --timeout S   seconds to wait for the reply (default 10)\n"
    "  --probe       send the bare probe \"test\" and expect \"ok\"\n"
    "Exit: 0 reply received, 1 no reply in time, 2 wrong usage, 3 socket not usable.\n";

namespace {

std::optional<double> ParseSeconds(const std::string& Text) {
    double value = 0;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    // The number must fill the whole text, so "5s" is refused. NaN fails every ordered comparison,
    // which is why the test is !(value > 0) and not value <= 0. The upper limit also stops
    // infinity and keeps the caller's int milliseconds in range: 86400 * 1000 = 86400000.
    if (Text.empty() || error != std::errc() || end != Text.data() + Text.size() || !(value > 0) ||
        value > 86400) {
        return std::nullopt;
    }
    return value;
}

} // namespace

TCliParse ParseCliOptions(const std::vector<std::string>& Args) {
    TCliParse parse;
    TCliOptions& options = parse.Options;
    std::vector<std::string> positional;
    for (size_t i = 0; i < Args.size(); ++i) {
        const std::string& arg = Args[i];
        const bool takesValue = arg == "--host" || arg == "--port" || arg == "--timeout";
        // Tested before any ++i below, so Args[++i] stays inside the list. The value is taken as
        // it stands: "--host --probe" makes "--probe" the host.
        if (takesValue && i + 1 >= Args.size()) {
            parse.Error = arg + " needs a value";
            return parse;
        }
        if (arg == "--host") {
            options.Host = Args[++i];
        } else if (arg == "--port") {
            options.Port = PortOption(Args[++i]);
            if (!options.Port) {
                parse.Error = "--port takes a port from 1 to 65535, not " + Args[i];
                return parse;
            }
        } else if (arg == "--timeout") {
            const std::optional<double> seconds = ParseSeconds(Args[++i]);
            if (!seconds) {
                parse.Error = "--timeout takes a positive number of seconds, not " + Args[i];
                return parse;
            }
            options.TimeoutSeconds = *seconds;
        } else if (arg == "--probe") {
            options.Probe = true;
        } else if (arg == "--help" || arg == "-h") {
            // Two dashes mark an unknown option; a word such as "-5" falls through and counts as
            // positional.
            options.Help = true;
        } else if (arg.size() > 1 && arg.starts_with("--")) {
            parse.Error = "unknown option " + arg;
            return parse;
        } else {
            positional.push_back(arg);
        }
    }
    if (options.Help) {
        return parse;
    }
    // Probe must equal positional.empty(): a probe with a word fails, and so does no probe without
    // one.
    if (options.Probe != positional.empty() || positional.size() > 2) {
        parse.Error = options.Probe ? "--probe takes no COMMAND" : "give one COMMAND and at most one MESSAGE";
        return parse;
    }
    if (!options.Probe) {
        options.Command = positional[0];
        options.Message = positional.size() > 1 ? positional[1] : "";
        // The reply comes back under the command word, which therefore cannot hold the separator.
        if (options.Command.empty() || options.Command.find(';') != std::string::npos) {
            parse.Error = "COMMAND must be a non-empty word without ';'";
        }
    }
    return parse;
}

std::optional<uint16_t> ReadComptaServerPort(const std::string& FileName) {
    if (!FileExists(FileName)) {
        return std::nullopt;
    }
    const TIniManager settings(FileName);
    if (settings.Get("general", "ComptaServerPort").empty()) {
        return std::nullopt;
    }
    return PortSetting(settings, "general", "ComptaServerPort");
}
