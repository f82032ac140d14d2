#pragma once
// The command line of kestrune_cli and the one setting it takes from the server's settings file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TCliOptions {
    std::string Host = "127.0.0.1";
    // Unset: the server's own port from the settings file.
    std::optional<uint16_t> Port;
    double TimeoutSeconds = 10;
    bool Probe = false;
    bool Help = false;
    std::string Command;
    std::string Message;
};

// Options from the program's arguments (without the program name); an error text when they are wrong.
struct TCliParse {
    TCliOptions Options;
    std::string Error;
};
TCliParse ParseCliOptions(const std::vector<std::string>& Args);

extern const char* const CliUsage;

// ComptaServerPort of section [general] of an INI file, taken modulo 65536 as the server takes it;
// nothing when the file, the section or the key is missing or the value is not a whole number.
// The section name is matched without regard to case, the key exactly; blanks around names and
// values are ignored, and a value ends at a second '='. Lines starting with ';' or "'" are comments.
std::optional<uint16_t> ReadComptaServerPort(const std::string& FileName);
