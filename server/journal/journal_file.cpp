#include "journal_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "lfile_lines.h"
#include "ltrace_unit.h"

TJournalFile::TJournalFile(std::string Name, std::string Previous, std::uintmax_t MaxBytes)
    : fName(std::move(Name)), fPrevious(std::move(Previous)), fMaxBytes(MaxBytes) {}

bool TJournalFile::Append(const std::string& Line) {
    RotateWhenFull();
    std::FILE* file = std::fopen(fName.c_str(), "ab");
    if (file == nullptr) {
        M.Warning("TJournalFile.Append: ecriture impossible de", fName);
        return false;
    }
    const std::string text = Line + '\n';
    // On the disk before the change is answered: a power cut cannot take the line of a saved change.
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                         std::fflush(file) == 0 && ::fdatasync(fileno(file)) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        M.Warning("TJournalFile.Append: ecriture incomplete de", fName);
        return false;
    }
    return true;
}

std::vector<std::string> TJournalFile::ReadAll() const {
    std::vector<std::string> lines = ReadFileLines(fPrevious);
    for (std::string& line : ReadFileLines(fName)) {
        lines.push_back(std::move(line));
    }
    return lines;
}

void TJournalFile::RotateWhenFull() {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(fName, error);
    if (error || size < fMaxBytes) {
        return;
    }
    std::filesystem::rename(fName, fPrevious, error);
    if (error) {
        M.Warning("TJournalFile: renommage impossible de", fName, "en", fPrevious, ":", error.message());
    }
}
