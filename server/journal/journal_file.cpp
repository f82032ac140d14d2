#include "journal_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "lfile_lines.h"
#include "lfile_output.h"
#include "ltrace_unit.h"

namespace {

// The size of the file, or 0 when there is none.
std::uintmax_t SizeOf(const std::string& Name) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(Name, error);
    return error ? 0 : size;
}

// The text of the file from Offset to its end.
std::string TailOf(const std::string& Name, std::uintmax_t Offset) {
    std::string text;
    const int fd = ::open(Name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return text;
    }
    char buffer[4096];
    ssize_t n = 0;
    auto at = static_cast<off_t>(Offset);
    while ((n = ::pread(fd, buffer, sizeof buffer, at)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
        at += n;
    }
    ::close(fd);
    return text;
}

// Where the last line of the file begins: just after its last line feed but the final one.
std::uintmax_t LastLineStart(const std::string& Name) {
    const std::uintmax_t size = SizeOf(Name);
    // A line of the journal is bounded (the excerpt, a whole message of at most a request's size);
    // reading back in growing steps finds its start without reading the whole file.
    for (std::uintmax_t step = 4096;; step *= 4) {
        const std::uintmax_t from = size > step ? size - step : 0;
        std::string tail = TailOf(Name, from);
        if (!tail.empty() && tail.back() == '\n') {
            tail.pop_back();
        }
        const size_t feed = tail.rfind('\n');
        if (feed != std::string::npos) {
            return from + feed + 1;
        }
        if (from == 0) {
            return 0;
        }
    }
}

} // namespace

TJournalFile::TJournalFile(std::string Name, std::string Previous, std::uintmax_t MaxBytes)
    : fName(std::move(Name)), fPrevious(std::move(Previous)), fMaxBytes(MaxBytes) {}

unsigned long long TJournalFile::LastNumber() {
    Open();
    return fLastNumber;
}

void TJournalFile::Open() {
    if (fOpened) {
        return;
    }
    fOpened = true;
    SetAsideCutLine();
    for (const std::string& name : {fName, fPrevious}) {
        if (SizeOf(name) == 0) {
            continue;
        }
        std::string last = TailOf(name, LastLineStart(name));
        if (!last.empty() && last.back() == '\n') {
            last.pop_back();
        }
        const std::optional<TJournalEntry> entry = ParseJournalLine(last);
        fLastNumber = entry && entry->Numero ? *entry->Numero : 0;
        return;
    }
}

void TJournalFile::SetAsideCutLine() {
    const std::uintmax_t size = SizeOf(fName);
    if (size == 0 || TailOf(fName, size - 1) == "\n") {
        return;
    }
    const std::uintmax_t start = LastLineStart(fName);
    const std::string fragment = TailOf(fName, start);
    std::vector<std::string> kept = ReadFileLines(CutLinesFileName);
    kept.push_back(fragment);
    if (!WriteFileLines(CutLinesFileName, kept) ||
        ::truncate(fName.c_str(), static_cast<off_t>(start)) != 0) {
        M.Warning("TJournalFile: la derniere ligne de", fName, "est coupee et n'a pas pu etre mise de cote");
        return;
    }
    M.Warning("TJournalFile: la derniere ligne de", fName,
              "etait coupee (arret pendant son ecriture) :", "mise de cote dans", CutLinesFileName, ":",
              QuotedJournalText(MessageExcerpt(fragment)));
}

bool TJournalFile::Append(TJournalEntry& Entry) {
    std::vector<TJournalEntry> entries{Entry};
    const bool written = Append(entries);
    Entry = entries.front();
    return written;
}

bool TJournalFile::Append(std::vector<TJournalEntry>& Entries) {
    Open();
    RotateWhenFull();
    const std::string stamp = MillisecondsToStr(MillisecondsOf(Now()));
    std::string text;
    unsigned long long number = fLastNumber;
    for (TJournalEntry& entry : Entries) {
        entry.Numero = ++number;
        if (entry.Stamp.empty()) {
            entry.Stamp = stamp;
        }
        text += FormatJournalLine(entry) + '\n';
    }
    const int fd = ::open(fName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return Fail(fName + " : " + std::strerror(errno));
    }
    const std::uintmax_t before = SizeOf(fName);
    TFileOutput output(fd, -1);
    output.Write(text);
    int error = output.Flush();
    // On the disk before the change is answered: a power cut cannot take the line of a saved change.
    if (error == 0 && ::fdatasync(fd) != 0) {
        error = errno;
    }
    const bool written = error == 0;
    // What was written of lines that did not all go is cut away: the file ends with a whole line.
    const bool whole = written || (::ftruncate(fd, static_cast<off_t>(before)) == 0 && ::fdatasync(fd) == 0);
    // Once flushed, the lines are on the disk whatever the close says.
    ::close(fd);
    if (!written) {
        return Fail(fName + " : " + std::strerror(error) +
                    (whole ? "" : " ; la ligne incomplete n'a pas pu etre retiree"));
    }
    fLastNumber = number;
    fLastFailure.clear();
    return true;
}

bool TJournalFile::Fail(const std::string& Cause) {
    fLastFailure = "ligne du journal non ecrite : " + Cause;
    return false;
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
