#pragma once
// What tells one version of a file from another at a glance: a file replaced by another differs in
// one of these. A file rewritten in place can keep all four (same size, its time put back, or a clock
// of whole seconds), so only the bytes' checksum proves a file unchanged (lfile_checksum).
#include <cstdint>
#include <optional>
#include <sys/stat.h>

struct TFileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    int64_t ModifiedNs = 0;

    bool operator==(const TFileIdentity&) const = default;
};

// The identity of the file open as Fd; none when the system cannot tell it.
inline std::optional<TFileIdentity> IdentityOf(int Fd) {
    struct stat status {};
    if (Fd < 0 || ::fstat(Fd, &status) != 0) {
        return std::nullopt;
    }
    constexpr int64_t NsPerSecond = 1000000000;
    return TFileIdentity{status.st_dev, status.st_ino, status.st_size,
                         static_cast<int64_t>(status.st_mtim.tv_sec) * NsPerSecond + status.st_mtim.tv_nsec};
}
