#pragma once
// Where an operator tool reports: its lines go to a sink (the request log, the trace or standard
// output, as the caller chooses), its progress to the console's progress bar (and, for a long run of
// files, as lines to WriteProgress), and where the tool lets other work through it calls
// ProcessEvents (the event loop's, when there is one).
#include <functional>
#include <string>

class TKestruneConsole;

struct TToolOutput {
    std::function<void(const std::string& Line)> WriteLine;
    TKestruneConsole& Console;
    std::function<void()> ProcessEvents = [] {};
    std::function<void(const std::string& Line)> WriteProgress = [](const std::string&) {};
};
