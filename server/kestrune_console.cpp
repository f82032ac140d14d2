#include "kestrune_console.h"

#include "lfile_lines.h"
#include "lutils_unit.h"

void TKestruneConsole::AddLogLine(const std::string& Line) {
    Kestrune_Memo.push_back(Line);
    Changed();
}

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

bool TKestruneConsole::SaveLog(const std::string& FileName) const {
    return WriteFileLines(FileName, Kestrune_Memo);
}

void TKestruneConsole::Changed() const {
    if (OnChange) {
        OnChange();
    }
}
