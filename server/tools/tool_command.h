#pragma once
// `kestrune_server --tool NAME`: one operator tool run on the working folder's ledger without any
// window and without listening on the workstations' port, so it can run beside a running server.
// Standard output gets exactly the tool's lines, each kept to one line; warnings and errors go to
// standard error only (./trace.txt belongs to the server). A tool whose lines or chart could not be
// written whole has not run.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "pdf_batch_renderer.h"

class THistoriqueSituations;
struct TAgedBalance;

// The tool ran / could not run (nothing on standard output) / the command line is wrong (the usage
// on standard error).
constexpr int ToolRan = 0;
constexpr int ToolCouldNotRun = 1;
constexpr int ToolWrongUse = 2;

struct TToolStreams {
    std::ostream& Out;
    std::ostream& Err;
    // Standard error is a terminal: long runs show their progress there.
    bool ShowProgress = false;
    // Where a new password is read (std::cin when none), and whether it is a terminal.
    std::istream* In = nullptr;
    bool InIsTerminal = false;
};

// The charts a tool writes to a file when asked (--chart): drawn by the program, which links the
// widgets they need. Each gives false, with an error in the trace, when the file was not written.
struct TToolCharts {
    std::function<bool(const THistoriqueSituations& History, const std::string& FileName)> SituationHistory;
    std::function<bool(const TAgedBalance& Balance, const std::string& FileName)> AgedBalance;
};

// Args are the program's arguments after its name. Needs the application object of the process: a
// widgets application when a chart is asked for, one with fonts for RenderPdf (--pdf), which the
// program gives: the statements' PDF drawing.
int RunToolCommand(const std::vector<std::string>& Args, TToolStreams Streams, const TToolCharts& Charts,
                   const TPdfBatchRenderer& RenderPdf = nullptr);
