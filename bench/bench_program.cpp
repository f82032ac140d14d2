/*
 * Starts a child process with posix_spawn and follows it until it has been reaped. Running, Stop,
 * Finish and the destructor all collect the exit through WaitFor, the one place that sets fEnded.
 * Once that is set the pid may belong to another process, so nothing signals it any more. The exit
 * code is handed out once, by the call that reaps the child.
 */
#include "bench_program.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "lfile_lines.h"

namespace {

constexpr size_t OutputTailLines = 10;
// waitpid has no timeout, so WaitFor polls at this step, and an exit may be noticed about this
// much late.
constexpr auto WaitStep = std::chrono::milliseconds(10);

} // namespace

TBenchProgram::TBenchProgram(const std::string& Path, const std::vector<std::string>& Args,
                             const std::string& WorkDir, const std::string& OutputName)
    : fOutputFile(WorkDir + "/" + OutputName) {
    // The child's arguments must be writable char pointers. They point into these copies, so words
    // must not change once argv is filled.
    std::vector<std::string> words{Path};
    words.insert(words.end(), Args.begin(), Args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in this order in the child. The folder changes before the output file is
    // opened, so WorkDir should be absolute for fOutputFile to name the same file in both
    // processes.
    posix_spawn_file_actions_addchdir_np(&actions, WorkDir.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, fOutputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Duplicating the descriptor gives both streams one file position, so neither overwrites the
    // other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int failed = posix_spawn(&fPid, Path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        // The destructor does not run for an object whose constructor threw, so fPid is never
        // signalled here.
        throw std::runtime_error("cannot start " + Path);
    }
}

TBenchProgram::~TBenchProgram() {
    if (!fEnded) {
        kill(fPid, SIGKILL);
        WaitFor(-1);
    }
}

bool TBenchProgram::Running() {
    if (!fEnded) {
        // This may reap the program and drop its exit code; Stop and Finish then return nothing.
        WaitFor(0);
    }
    return !fEnded;
}

std::optional<long> TBenchProgram::PeakMemoryKb() const {
    std::ifstream status("/proc/" + std::to_string(fPid) + "/status");
    std::string key;
    while (!fEnded && status >> key) {
        if (key == "VmHWM:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        // Skips the rest of the line, so that the next word read is a key again.
        status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return std::nullopt;
}

std::optional<int> TBenchProgram::Stop(double TimeoutSeconds) {
    if (fEnded) {
        return std::nullopt;
    }
    kill(fPid, SIGTERM);
    return Finish(TimeoutSeconds);
}

std::optional<int> TBenchProgram::Finish(double TimeoutSeconds) {
    if (fEnded) {
        return std::nullopt;
    }
    std::optional<int> code = WaitFor(TimeoutSeconds);
    // An empty code can also mean death by a signal, so fEnded tells whether the time ran out.
    if (!fEnded) {
        kill(fPid, SIGKILL);
        WaitFor(-1);
        return std::nullopt;
    }
    return code;
}

// Reaps the program when it has ended within TimeoutSeconds (0: only look; negative: wait for
// good); its exit code when it ended normally.
std::optional<int> TBenchProgram::WaitFor(double TimeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(TimeoutSeconds);
    while (true) {
        int status = 0;
        // Looks before checking the deadline, so a timeout of 0 still looks once. A negative one
        // blocks here until the program ends.
        const pid_t done = waitpid(fPid, &status, TimeoutSeconds < 0 ? 0 : WNOHANG);
        if (done == fPid) {
            fEnded = true;
            return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
        }
        if (done < 0 || std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(WaitStep);
    }
}

std::string TBenchProgram::OutputTail() const {
    const std::vector<std::string> lines = ReadFileLines(fOutputFile);
    std::ostringstream tail;
    // With 25 lines it starts at index 15. The test keeps the unsigned subtraction from wrapping
    // when there are fewer than ten.
    for (size_t i = lines.size() > OutputTailLines ? lines.size() - OutputTailLines : 0; i < lines.size();
         ++i) {
        tail << "    " << lines[i] << "\n";
    }
    return tail.str();
}
