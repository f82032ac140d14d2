#include "lfile_output.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr size_t BlockSize = 1 << 16;
constexpr uint64_t WritebackStep = 1 << 20;

bool WriteAll(int Fd, std::string_view Text) {
    size_t done = 0;
    while (done < Text.size()) {
        const ssize_t n = ::write(Fd, Text.data() + done, Text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A file system that cannot copy between these two files in the kernel says so with one of these;
// nothing was copied then, and the copy goes on through a buffer.
bool CannotCopyInKernel(int Error) {
    return Error == EXDEV || Error == EINVAL || Error == ENOSYS || Error == EOPNOTSUPP;
}

// The system's reason of a failure, ENODATA when From ends before the range; 0 once it is copied.
int CopyRange(int From, int To, uint64_t Offset, uint64_t Length) {
    auto position = static_cast<loff_t>(Offset);
    bool inKernel = true;
    std::string buffer;
    while (Length > 0) {
        ssize_t n = 0;
        if (inKernel) {
            n = ::copy_file_range(From, &position, To, nullptr, Length, 0);
            if (n < 0 && CannotCopyInKernel(errno)) {
                inKernel = false;
                continue;
            }
        } else {
            buffer.resize(std::min<uint64_t>(Length, BlockSize));
            n = ::pread(From, buffer.data(), buffer.size(), position);
            if (n > 0 && !WriteAll(To, std::string_view(buffer.data(), static_cast<size_t>(n)))) {
                return errno;
            }
            position += n > 0 ? n : 0;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return errno;
        }
        if (n == 0) {
            return ENODATA;
        }
        Length -= static_cast<uint64_t>(n);
    }
    return 0;
}

} // namespace

TFileOutput::TFileOutput(int Fd, int Source) : fFd(Fd), fSource(Source) {
    fBuffer.reserve(BlockSize);
}

void TFileOutput::Write(std::string_view Piece) {
    if (fError != 0) {
        return;
    }
    SendCopy();
    if (fBuffer.size() + Piece.size() > BlockSize) {
        Send(fBuffer);
        fBuffer.clear();
    }
    if (Piece.size() >= BlockSize) {
        Send(Piece);
    } else {
        fBuffer.append(Piece);
    }
}

void TFileOutput::Copy(uint64_t Offset, uint64_t Length) {
    if (fCopyLength > 0 && Offset == fCopyOffset + fCopyLength) {
        fCopyLength += Length;
        return;
    }
    Flush();
    fCopyOffset = Offset;
    fCopyLength = Length;
}

int TFileOutput::Flush() {
    Send(fBuffer);
    fBuffer.clear();
    SendCopy();
    return fError;
}

void TFileOutput::Send(std::string_view Text) {
    if (fError == 0 && !WriteAll(fFd, Text)) {
        fError = errno;
    }
    Advance(Text.size());
}

void TFileOutput::SendCopy() {
    if (fCopyLength == 0) {
        return;
    }
    // In steps, each handed to the disk as the text is.
    for (uint64_t done = 0; done < fCopyLength && fError == 0;) {
        const uint64_t step = std::min(fCopyLength - done, WritebackStep);
        fError = fSource < 0 ? EBADF : CopyRange(fSource, fFd, fCopyOffset + done, step);
        Advance(step);
        done += step;
    }
    fCopyLength = 0;
}

void TFileOutput::Advance(uint64_t Length) {
    fWritten += Length;
    if (fError == 0 && fWritten - fHandedToDisk >= WritebackStep) {
        // Only a start: the flush at the end is what makes the file durable and reports a failure.
        ::sync_file_range(fFd, static_cast<off_t>(fHandedToDisk),
                          static_cast<off_t>(fWritten - fHandedToDisk), SYNC_FILE_RANGE_WRITE);
        fHandedToDisk = fWritten;
    }
}
