#pragma once
// `kestrune_server --tool NAME`: one operator tool run on the working folder's ledger without any
// window and without listening on the workstations' port, so it can run beside a running server.
// Standard output gets exactly the tool's lines; warnings and errors go to standard error and to
// ./trace.txt.
#include <iosfwd>
#include <string>
#include <vector>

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
};

// Args are the program's arguments after its name. Needs the application object of the process.
int RunToolCommand(const std::vector<std::string>& Args, TToolStreams Streams);
