#pragma once
// The output of a file being written: text pieces gathered into blocks of a size the disk takes well,
// and ranges copied from another open file as they stand, in the kernel where the file system allows
// it. What is written is handed to the disk as it goes, so that the flush at the end waits only for
// the last of a large file instead of all of it.
#include <cstdint>
#include <string>
#include <string_view>

class TFileOutput {
public:
    // Writes to Fd; copies come from Source, when there is one (not -1).
    TFileOutput(int Fd, int Source);
    TFileOutput(const TFileOutput&) = delete;
    TFileOutput& operator=(const TFileOutput&) = delete;

    void Write(std::string_view Piece);
    // Length bytes of Source from Offset, after what came before. Ranges that follow each other in
    // Source go out as one copy. A source that ends before the range does fails the output.
    void Copy(uint64_t Offset, uint64_t Length);
    // Sends what is held back. After a failure the rest is dropped: answers the system's reason of
    // the first one, 0 when everything went out.
    int Flush();

private:
    void Send(std::string_view Text);
    void SendCopy();
    void Advance(uint64_t Length);

    int fFd;
    int fSource;
    int fError = 0;
    uint64_t fWritten = 0;
    uint64_t fHandedToDisk = 0;
    std::string fBuffer;
    // The copy held back, in case the next one follows it; the buffer is empty meanwhile.
    uint64_t fCopyOffset = 0;
    uint64_t fCopyLength = 0;
};
