#include "kestrune_console.h"

#include <fstream>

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

bool TKestruneConsole::SaveLog(const std::string& FileName) const {
    std::ofstream file(FileName, std::ios::binary | std::ios::trunc);
    for (const std::string& line : Kestrune_Memo) {
        file << line << '\n';
    }
    return static_cast<bool>(file.flush());
}

void TKestruneConsole::Changed() const {
    if (OnChange) {
        OnChange();
    }
}
