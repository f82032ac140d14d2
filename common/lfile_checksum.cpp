/*
 * Computes 64-bit XXH3 checksums, of pieces given one after the other or of a whole file.
 * FileChecksumOf opens the file and has ReadFileBlocks feed each block to a TChecksum.
 */
#include "lfile_checksum.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <xxhash.h>

namespace {

constexpr size_t BlockSize = 1 << 20;

} // namespace

struct TChecksum::TState {
    XXH3_state_t* State = XXH3_createState();
    ~TState() { XXH3_freeState(State); }
};

TChecksum::TChecksum() : fState(std::make_unique<TState>()) {
    // A newly created XXH3 state must be reset before it takes any bytes.
    Reset();
}

TChecksum::~TChecksum() = default;

void TChecksum::Add(std::string_view Bytes) {
    XXH3_64bits_update(fState->State, Bytes.data(), Bytes.size());
}

uint64_t TChecksum::Value() const {
    return XXH3_64bits_digest(fState->State);
}

void TChecksum::Reset() {
    XXH3_64bits_reset(fState->State);
}

bool ReadFileBlocks(int Fd, const std::function<void(std::string_view Block)>& Consume) {
    if (Fd < 0) {
        return false;
    }
    std::string block(BlockSize, '\0');
    for (off_t offset = 0;;) {
        // pread takes its own offset, so reading starts at byte 0 wherever the descriptor stands,
        // and does not move it.
        const ssize_t n = ::pread(Fd, block.data(), block.size(), offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        // The view holds only during the call: the next read overwrites the block.
        Consume(std::string_view(block.data(), static_cast<size_t>(n)));
        offset += n;
    }
}

std::optional<uint64_t> FileChecksumOf(const std::string& FileName) {
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    TChecksum checksum;
    const bool read = ReadFileBlocks(fd, [&checksum](std::string_view Block) { checksum.Add(Block); });
    ::close(fd);
    // After a failed read the checksum covers only part of the file, so it is not given.
    return read ? std::optional<uint64_t>(checksum.Value()) : std::nullopt;
}
