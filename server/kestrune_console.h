#pragma once
// What the main window shows, kept as data by the server: the request log, the client base
// status, the start time, the progress bar and the report preview. The window, when there is one,
// reads it on each change notification; headless, the same data is kept and the log file written.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

    void AddLogLine(const std::string& Line);
    // Bounds the log to MaxLogLines the way the request log always is.
    void LimitLog();
    void SetProgressMax(int Max);
    void SetProgress(int Position);
    void ShowRefused(uint64_t Count);
    // Writes all lines of the log to FileName, replacing the file; false when it could not.
    bool SaveLog(const std::string& FileName) const;
    void Changed() const;
};
