#pragma once
// A program the benchmark starts in its working folder, its output going to a file there so that a
// talkative program never blocks on a full pipe. Stopped with SIGTERM as an operator would; killed
// if it is still running when the benchmark lets go of it.
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class TBenchProgram {
public:
    // Starts Path with Args in WorkDir; standard output and error go to WorkDir/OutputName.
    TBenchProgram(const std::string& Path, const std::vector<std::string>& Args, const std::string& WorkDir,
                  const std::string& OutputName);
    ~TBenchProgram();
    TBenchProgram(const TBenchProgram&) = delete;
    TBenchProgram& operator=(const TBenchProgram&) = delete;

    pid_t Pid() const { return fPid; }
    bool Running();
    // Peak resident memory so far, in kB (VmHWM); nothing once the program has ended.
    std::optional<long> PeakMemoryKb() const;
    // SIGTERM, then waits up to TimeoutSeconds: the exit code, or nothing when it had to be killed
    // or did not end normally.
    std::optional<int> Stop(double TimeoutSeconds);
    // Waits up to TimeoutSeconds for the program to end by itself, then kills it: its exit code, or
    // nothing when it had to be killed or did not end normally.
    std::optional<int> Finish(double TimeoutSeconds);
    // The last lines the program wrote, for a message when it failed.
    std::string OutputTail() const;

private:
    std::optional<int> WaitFor(double TimeoutSeconds);

    pid_t fPid = -1;
    bool fEnded = false;
    std::string fOutputFile;
};
