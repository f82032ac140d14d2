#pragma once
// Checksums of what a file holds, to tell whether bytes on disk are still the ones written there:
// the whole file, or ranges of it, read through a read-only mapping so that a large file already in
// the page cache is checked without being copied.
#include <cstdint>
#include <string_view>

// A fast 64-bit checksum: enough to tell a changed text from the one written, not a secret.
uint64_t Checksum(std::string_view Bytes);

// The bytes of an open file, as they are when the view is made; empty when they cannot be read.
class TFileView {
public:
    explicit TFileView(int Fd);
    ~TFileView();
    TFileView(const TFileView&) = delete;
    TFileView& operator=(const TFileView&) = delete;

    // Whether the file could be mapped (an empty file always can).
    bool Readable() const { return fReadable; }
    std::string_view Bytes() const { return {static_cast<const char*>(fData), fSize}; }
    // The bytes of [Offset, Offset + Length); empty when the range goes past the end.
    std::string_view Range(uint64_t Offset, uint64_t Length) const;

private:
    void* fData = nullptr;
    size_t fSize = 0;
    bool fReadable = false;
};
