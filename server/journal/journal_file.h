#pragma once
// The journal file: lines appended, each flushed to the disk before Append returns, never rewritten.
// Each line is numbered, one more than the line before, across rotations. Lines that cannot be
// written whole leave nothing behind: the file is cut back to its last whole line. A file whose last
// line was cut (a crash while it was written) has that fragment set aside, with a warning, before
// anything is appended, so that every line starts on a line of its own. Once the file reaches its
// size limit it becomes the previous journal (replacing the one before) and a new file starts, so the
// journal never takes more than about twice the limit.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "journal_line.h"

class TJournalFile {
public:
    static constexpr const char* FileName = "./Data/journal.txt";
    static constexpr const char* PreviousFileName = "./Data/journal.1.txt";
    // Where a cut last line is set aside, appended.
    static constexpr const char* CutLinesFileName = "./Data/journal.coupees.txt";
    static constexpr std::uintmax_t DefaultMaxBytes = 10 * 1024 * 1024;

    explicit TJournalFile(std::string Name = FileName, std::string Previous = PreviousFileName,
                          std::uintmax_t MaxBytes = DefaultMaxBytes);

    // Writes the lines, in one piece: each numbered, and stamped now unless it already carries its
    // moment. False when they could not all be written whole: none of them stays, their numbers are
    // not used, and LastFailure says why.
    bool Append(std::vector<TJournalEntry>& Entries);
    bool Append(TJournalEntry& Entry);
    const std::string& LastFailure() const { return fLastFailure; }
    // The lines of the previous journal, then of the current one: oldest first.
    std::vector<std::string> ReadAll() const;
    // The number of the last line written; 0 when none is numbered.
    unsigned long long LastNumber();

private:
    // Once, before the first line: the last line's number, and a cut last line set aside.
    void Open();
    void SetAsideCutLine();
    void RotateWhenFull();
    bool Fail(const std::string& Cause);

    std::string fName;
    std::string fPrevious;
    std::uintmax_t fMaxBytes;
    bool fOpened = false;
    unsigned long long fLastNumber = 0;
    std::string fLastFailure;
};
