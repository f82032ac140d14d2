#pragma once
// Checksums of what a file holds, to tell whether bytes on disk are still the ones written there:
// the whole file, or ranges of it, read once from start to end in blocks, so that a large file is
// checked without being held in memory.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A fast 64-bit checksum of bytes given piece by piece: enough to tell a changed text from the one
// written, not a secret.
class TChecksum {
public:
    TChecksum();
    ~TChecksum();
    TChecksum(const TChecksum&) = delete;
    TChecksum& operator=(const TChecksum&) = delete;

    void Add(std::string_view Bytes);
    // Of everything added since it was made or last reset.
    uint64_t Value() const;
    void Reset();

private:
    struct TState;
    std::unique_ptr<TState> fState;
};

// Hands the file open as Fd, from its start to its end, to Consume in blocks, in order. False when
// it cannot be read.
bool ReadFileBlocks(int Fd, const std::function<void(std::string_view Block)>& Consume);

// The checksum of the whole file; none when it cannot be read.
std::optional<uint64_t> FileChecksumOf(const std::string& FileName);
