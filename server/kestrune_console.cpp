/*
 * Keeps the console's data and tells the window of each modification through one optional
 * callback. Saving the log only places a request, and the write takes the lines present when it
 * runs.
 */
#include "kestrune_console.h"

#include "lfile_lines.h"
#include "lprintable_line.h"
#include "ltrace_unit.h"
#include "lutils_unit.h"

void TKestruneConsole::AddLogLine(const std::string& Line) {
    Kestrune_Memo.push_back(PrintableLine(Line));
    Changed();
}

// AddLogLine does not trim, so the log may exceed the bound until this is called.
void TKestruneConsole::LimitLog() {
    LimitTMemoSize(Kestrune_Memo, MaxLogLines);
    Changed();
}

void TKestruneConsole::SetProgressMax(int Max) {
    ProgressBar3.Max = Max;
    Changed();
}

void TKestruneConsole::SetProgress(int Position) {
    ProgressBar3.Position = Position;
    Changed();
}

void TKestruneConsole::ShowRefused(uint64_t Count) {
    RefusedLabel.Caption = "Refusés : " + std::to_string(Count);
    Changed();
}

void TKestruneConsole::SaveLog(const std::string& Asker) {
    // Set before the request, which may write at once and name the asker in its warning.
    fLogAsker = Asker;
    fLogSave.Request();
}

void TKestruneConsole::DeferLogSaves(bool Deferred) {
    fLogSave.SetDeferred(Deferred);
}

void TKestruneConsole::WriteLogFile() const {
    if (!WriteFileLines(LogFileName, Kestrune_Memo)) {
        M.Warning(fLogAsker + ": ecriture impossible de", LogFileName);
    }
}

void TKestruneConsole::Changed() const {
    if (OnChange) {
        OnChange();
    }
}
