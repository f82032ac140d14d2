#pragma once
// The journal file: lines appended one by one, each flushed to the disk before Append returns, never
// rewritten. Once the file reaches
// its size limit it becomes the previous journal (replacing the one before) and a new file starts,
// so the journal never takes more than about twice the limit.
#include <cstdint>
#include <string>
#include <vector>

class TJournalFile {
public:
    static constexpr const char* FileName = "./Data/journal.txt";
    static constexpr const char* PreviousFileName = "./Data/journal.1.txt";
    static constexpr std::uintmax_t DefaultMaxBytes = 10 * 1024 * 1024;

    explicit TJournalFile(std::string Name = FileName, std::string Previous = PreviousFileName,
                          std::uintmax_t MaxBytes = DefaultMaxBytes);

    // False (and a warning) when the line could not be written.
    bool Append(const std::string& Line);
    // The lines of the previous journal, then of the current one: oldest first.
    std::vector<std::string> ReadAll() const;

private:
    void RotateWhenFull();

    std::string fName;
    std::string fPrevious;
    std::uintmax_t fMaxBytes;
};
