#include "cli_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>

#include "lcommunicator_framing.h"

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

std::optional<uint16_t> ParsePort(const std::string& Text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    if (Text.empty() || error != std::errc() || end != Text.data() + Text.size() || value < 1 ||
        value > 65535) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

std::optional<double> ParseSeconds(const std::string& Text) {
    double value = 0;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    if (Text.empty() || error != std::errc() || end != Text.data() + Text.size() || !(value > 0) ||
        value > 86400) {
        return std::nullopt;
    }
    return value;
}

std::string TrimBlanks(const std::string& Text) {
    const size_t first = Text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return Text.substr(first, Text.find_last_not_of(' ') - first + 1);
}

std::string Lower(std::string Text) {
    std::transform(Text.begin(), Text.end(), Text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return Text;
}

} // namespace

TCliParse ParseCliOptions(const std::vector<std::string>& Args) {
    TCliParse parse;
    TCliOptions& options = parse.Options;
    std::vector<std::string> positional;
    for (size_t i = 0; i < Args.size(); ++i) {
        const std::string& arg = Args[i];
        const bool takesValue = arg == "--host" || arg == "--port" || arg == "--timeout";
        if (takesValue && i + 1 >= Args.size()) {
            parse.Error = arg + " needs a value";
            return parse;
        }
        if (arg == "--host") {
            options.Host = Args[++i];
        } else if (arg == "--port") {
            options.Port = ParsePort(Args[++i]);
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
    std::ifstream file(FileName, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    bool inGeneral = false;
    std::optional<int64_t> port;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::string trimmed = TrimBlanks(line);
        if (trimmed.starts_with('[') && trimmed.ends_with(']')) {
            const std::string name = trimmed.substr(1, trimmed.find(']') - 1);
            inGeneral = Lower(TrimBlanks(name)) == "general";
            continue;
        }
        if (!inGeneral || trimmed.starts_with(';') || trimmed.starts_with('\'')) {
            continue;
        }
        const size_t equal = line.find('=');
        if (equal == std::string::npos || TrimBlanks(line.substr(0, equal)) != "ComptaServerPort") {
            continue;
        }
        const size_t valueEnd = line.find('=', equal + 1);
        const std::string value = TrimBlanks(
            line.substr(equal + 1, valueEnd == std::string::npos ? valueEnd : valueEnd - equal - 1));
        // An empty value is no value: an earlier one stands.
        if (!value.empty()) {
            port = WholeNumber(value);
        }
    }
    if (!port) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(((*port % 65536) + 65536) % 65536);
}
