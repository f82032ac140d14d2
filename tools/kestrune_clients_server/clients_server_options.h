#pragma once
// The command line of kestrune_clients_server.
#include <cstdint>
#include <string>
#include <vector>

struct TClientsServerOptions {
    uint16_t Port = 0;
    std::string FileName;
    bool Help = false;
};

// Options from the program's arguments (without the program name); an error text when they are wrong.
struct TClientsServerParse {
    TClientsServerOptions Options;
    std::string Error;
};
TClientsServerParse ParseClientsServerOptions(const std::vector<std::string>& Args);

extern const char* const ClientsServerUsage;
