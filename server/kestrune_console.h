#pragma once
// What the main window shows, kept as data by the server: the request log, the client base
// status, the start time, the progress bar and the report preview. The window, when there is one,
// reads it on each change notification; headless, the same data is kept and the log file written.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ldeferred_call.h"
#include "reports/rich_document.h"

// A colour as 0xRRGGBB.
using TColor = uint32_t;
constexpr TColor clRed = 0xFF0000;
constexpr TColor clGreen = 0x008000;
constexpr TColor clDefault = 0xFFFFFFFF; // the label keeps the window's own background

struct TConsoleLabel {
    std::string Caption;
    TColor Color = clDefault;
};

struct TConsoleProgressBar {
    int Max = 100;
    int Position = 0;
};

class TKestruneConsole {
public:
    // The request log lines (Kestrune_Memo); never more than MaxLogLines after a request.
    std::vector<std::string> Kestrune_Memo;
    TConsoleLabel Label1;
    TConsoleLabel Label2;
    // How many datagrams were refused since the start, beside the client base status.
    TConsoleLabel RefusedLabel;
    TConsoleProgressBar ProgressBar3;
    // The report preview: the last report composed, as a rich-text document.
    TRichDocument RichMemo1;
    // Called after every change; the window repaints from the data.
    std::function<void()> OnChange;

    static constexpr int MaxLogLines = 2000;
    static constexpr const char* LogFileName = "./Data/logsKestrune_Server.txt";
    // How long the log file may lag behind the log while its saves are deferred: rewriting up to
    // MaxLogLines lines after every request would cost more than most requests themselves.
    static constexpr std::chrono::milliseconds LogSaveDelay{250};

    TKestruneConsole() = default;
    TKestruneConsole(const TKestruneConsole&) = delete;
    TKestruneConsole& operator=(const TKestruneConsole&) = delete;

    // Line is written as PrintableLine gives it: whatever a request or the ledger puts in it, it is
    // one line of the log, on screen and in the file, and the bound counts the file's lines.
    void AddLogLine(const std::string& Line);
    // Bounds the log to MaxLogLines the way the request log always is.
    void LimitLog();
    void SetProgressMax(int Max);
    void SetProgress(int Position);
    void ShowRefused(uint64_t Count);
    // Writes all lines of the log to LogFileName, replacing the file: at once, or while log saves are
    // deferred, LogSaveDelay after the first save asked for since the last write, with the log as it
    // then stands. A failure is warned of in the name of Asker, the last that asked.
    void SaveLog(const std::string& Asker);
    // The server defers the log saves while it serves; turning them back to immediate (on close)
    // writes the save still waiting.
    void DeferLogSaves(bool Deferred);
    void Changed() const;

private:
    void WriteLogFile() const;

    std::string fLogAsker;
    TDeferredCall fLogSave{LogSaveDelay, [this] { WriteLogFile(); }};
};
