#pragma once
// What an unlucky disk or a careless operator does to a file, for the tests of what the program does
// about it: a write that fails as on a full disk, and a file rewritten in place with its modification
// time put back, so that nothing the system keeps about the file tells it changed but its bytes.
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

// Every write of this process past Bytes fails ("File too large") for one scope, as a full disk would
// fail it: a real failure of the system, not a seam of the program.
class TScopedFileSizeLimit {
public:
    explicit TScopedFileSizeLimit(rlim_t Bytes) {
        getrlimit(RLIMIT_FSIZE, &fPrevious);
        fPreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = fPrevious;
        limit.rlim_cur = Bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &fPrevious);
        std::signal(SIGXFSZ, fPreviousHandler);
    }
    TScopedFileSizeLimit(const TScopedFileSizeLimit&) = delete;
    TScopedFileSizeLimit& operator=(const TScopedFileSizeLimit&) = delete;

private:
    rlimit fPrevious{};
    void (*fPreviousHandler)(int) = nullptr;
};

// Changes the text of Path in the file itself, keeping its size (Change must), then puts its
// modification time back: same device, inode, size and time, other bytes.
inline void RewriteInPlaceKeepingTime(const std::string& Path,
                                      const std::function<void(std::string&)>& Change) {
    struct stat before {};
    stat(Path.c_str(), &before);
    std::fstream file(Path, std::ios::in | std::ios::out | std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t size = text.size();
    Change(text);
    if (text.size() != size) {
        throw std::logic_error("RewriteInPlaceKeepingTime: the size of " + Path + " changed");
    }
    file.seekp(0);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    const timespec times[2] = {before.st_atim, before.st_mtim};
    utimensat(AT_FDCWD, Path.c_str(), times, 0);
}

// The same, replacing the first From by To, of the same size.
inline void RewriteInPlaceKeepingTime(const std::string& Path, const std::string& From,
                                      const std::string& To) {
    RewriteInPlaceKeepingTime(Path,
                              [&](std::string& Text) { Text.replace(Text.find(From), From.size(), To); });
}
