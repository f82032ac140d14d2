/*
 * Reads text files whole and cuts them into lines, and writes lists of lines back. ReadFileLines
 * has ReadWholeFile fill a string it owns, then hands that string to SplitLines.
 */
#include "lfile_lines.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

bool FileExists(const std::string& FileName) {
    std::error_code ignored;
    // With an error code given, a path that cannot be examined answers false instead of throwing.
    return std::filesystem::is_regular_file(FileName, ignored);
}

std::vector<std::string> SplitLines(const std::string& Text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < Text.size()) {
        const size_t end = Text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(Text.substr(start));
            break;
        }
        lines.push_back(Text.substr(start, end - start));
        start = end + 1;
        // A carriage return and the line feed after it count as one line end: "a\r\n\nb" gives
        // "a", an empty line and "b".
        if (Text[end] == '\r' && start < Text.size() && Text[start] == '\n') {
            ++start;
        }
    }
    return lines;
}

std::optional<size_t> ReadWholeFile(const std::string& FileName, const std::function<char*(size_t)>& Allocate,
                                    std::string& Cause) {
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        Cause = FileName + " : " + std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
        }
        return std::nullopt;
    }
    // The size is taken once, so text added to the file after this point is not read.
    const size_t capacity = static_cast<size_t>(info.st_size);
    char* const data = Allocate(std::max<size_t>(capacity, 1));
    int error = data ? 0 : ENOMEM;
    size_t size = 0;
    while (error == 0 && size < capacity) {
        const ssize_t n = ::read(fd, data + size, capacity - size);
        // An interrupted read matches none of the branches, and the loop simply tries again.
        if (n < 0 && errno != EINTR) {
            error = errno;
        } else if (n == 0) {
            break; // the file shrank meanwhile: what was there is the text
        } else if (n > 0) {
            size += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    if (error != 0) {
        Cause = FileName + " : " + std::strerror(error);
        return std::nullopt;
    }
    return size;
}

std::vector<std::string> ReadFileLines(const std::string& FileName) {
    std::string text;
    std::string ignored;
    const auto allocate = [&text](size_t Size) {
        text.resize(Size);
        return text.data();
    };
    // The string first has the size of the file; this cuts it to the bytes really read, or to
    // nothing after a failure.
    text.resize(ReadWholeFile(FileName, allocate, ignored).value_or(0));
    return SplitLines(text);
}

bool WriteFileLines(const std::string& FileName, const std::vector<std::string>& Lines) {
    // The old content is gone as soon as the file opens, so a failed write can leave it
    // incomplete.
    std::ofstream file(FileName, std::ios::binary | std::ios::trunc);
    for (const std::string& line : Lines) {
        file << line << '\n';
    }
    // Flushed before answering, so that a failure to write buffered text is seen; a file that did
    // not open also answers false.
    return static_cast<bool>(file.flush());
}
