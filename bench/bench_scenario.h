#pragma once
// One measured run: the clients server and the server started in a prepared working folder, then
// timed from outside over loopback as workstations see them. Every wait has a time-out; a server
// that stops answering ends the run with a message and leaves the figures not reached empty.
#include <memory>
#include <ostream>
#include <string>

#include "bench_figures.h"
#include "bench_ledger.h"

struct TBenchPrograms {
    std::string Server;
    std::string ClientsServer;
};

// WorkDir holds Data/ with the ledger and clients.db; the ports are written to its settings here.
// Progress and time-outs are reported on Log as they happen.
TFigures RunScenario(const TBenchPrograms& Programs, const TBenchData& Data, const std::string& WorkDir,
                     std::ostream& Log);
