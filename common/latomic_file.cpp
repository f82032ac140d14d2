#include "latomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

TBeforeReplaceHook BeforeReplace;

// A file replaced by a rename is freed, with its cached pages, by the last close of it, or inside the
// rename when nothing holds it open; for a large ledger that takes longer than the rest of the save.
// So the replaced file is held open across the rename and closed on a thread of its own, and the
// caller, which has a request to answer, does not wait for it. One close at a time: the next one
// joins the previous, long done by then, and the last is joined at exit.
class TBackgroundCloser {
public:
    TBackgroundCloser() = default;
    TBackgroundCloser(const TBackgroundCloser&) = delete;
    TBackgroundCloser& operator=(const TBackgroundCloser&) = delete;
    ~TBackgroundCloser() {
        if (fThread.joinable()) {
            fThread.join();
        }
    }

    void Close(int Fd) {
        const std::lock_guard<std::mutex> lock(fMutex);
        if (fThread.joinable()) {
            fThread.join();
        }
        fThread = std::thread([Fd] { ::close(Fd); });
    }

private:
    std::mutex fMutex;
    std::thread fThread;
};

// Below this size a replaced file costs less to free than a thread to start.
constexpr off_t LargeFile = 1 << 20;

// The file about to be replaced, held open from before the write until after the rename.
class TReplacedFile {
public:
    explicit TReplacedFile(const std::string& FileName)
        : fFd(::open(FileName.c_str(), O_RDONLY | O_CLOEXEC)) {}
    TReplacedFile(const TReplacedFile&) = delete;
    TReplacedFile& operator=(const TReplacedFile&) = delete;
    // Closed at once: the file was not replaced, or is small.
    ~TReplacedFile() {
        if (fFd >= 0) {
            ::close(fFd);
        }
    }

    // Once the rename is done.
    void Release() {
        struct stat status {};
        if (fFd >= 0 && ::fstat(fFd, &status) == 0 && status.st_size >= LargeFile) {
            static TBackgroundCloser closer;
            closer.Close(std::exchange(fFd, -1));
        }
    }

private:
    int fFd;
};

// Records the failed step with the system's reason, for the caller's message.
bool Fail(std::string& Cause, const std::string& Step, const std::string& FileName, int Error) {
    Cause = Step + " " + FileName + " : " + std::strerror(Error);
    return false;
}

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

// Gathers the pieces into blocks of a size the disk takes well; after a failed write it drops the rest
// and keeps the system's reason. What is written is handed to the disk as it goes, so that the flush
// at the end waits only for the last of a large file instead of all of it.
class TBufferedOutput {
public:
    explicit TBufferedOutput(int Fd) : fFd(Fd) { fBuffer.reserve(BlockSize); }

    void Write(std::string_view Piece) {
        if (fError != 0) {
            return;
        }
        if (fBuffer.size() + Piece.size() > BlockSize) {
            Flush();
        }
        if (Piece.size() >= BlockSize) {
            Send(Piece);
        } else {
            fBuffer.append(Piece);
        }
    }
    // The system's reason of the first failure, 0 when every piece was written.
    int Flush() {
        Send(fBuffer);
        fBuffer.clear();
        return fError;
    }

private:
    static constexpr size_t BlockSize = 1 << 16;
    static constexpr off_t WritebackStep = 1 << 20;

    void Send(std::string_view Text) {
        if (fError == 0 && !WriteAll(fFd, Text)) {
            fError = errno;
        }
        fWritten += static_cast<off_t>(Text.size());
        if (fError == 0 && fWritten - fHandedToDisk >= WritebackStep) {
            // Only a start: the flush at the end is what makes the file durable and reports a failure.
            ::sync_file_range(fFd, fHandedToDisk, fWritten - fHandedToDisk, SYNC_FILE_RANGE_WRITE);
            fHandedToDisk = fWritten;
        }
    }

    int fFd;
    int fError = 0;
    off_t fWritten = 0;
    off_t fHandedToDisk = 0;
    std::string fBuffer;
};

// Writes and flushes the temporary file, with the permissions of the file it will replace.
bool WriteTempFile(const std::string& TempName, const std::string& FileName,
                   const std::function<void(const TTextSink&)>& Produce, std::string& Cause) {
    const int fd = ::open(TempName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return Fail(Cause, "creation de", TempName, errno);
    }
    struct stat target {};
    if (::stat(FileName.c_str(), &target) == 0) {
        ::fchmod(fd, target.st_mode & 07777);
    }
    TBufferedOutput output(fd);
    Produce([&output](std::string_view Piece) { output.Write(Piece); });
    int writeError = output.Flush();
    if (writeError == 0 && ::fsync(fd) != 0) {
        writeError = errno;
    }
    const bool closed = ::close(fd) == 0;
    if (writeError != 0 || !closed) {
        const int error = writeError != 0 ? writeError : errno;
        ::unlink(TempName.c_str());
        return Fail(Cause, "ecriture de", TempName, error);
    }
    return true;
}

bool SyncFolderOf(const std::string& FileName, std::string& Cause) {
    std::string folder = std::filesystem::path(FileName).parent_path().string();
    if (folder.empty()) {
        folder = ".";
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return Fail(Cause, "ouverture du dossier", folder, errno);
    }
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    return synced || Fail(Cause, "synchronisation du dossier", folder, error);
}

} // namespace

void SetBeforeReplaceHook(TBeforeReplaceHook Hook) {
    BeforeReplace = std::move(Hook);
}

bool WriteFileAtomically(const std::string& FileName, const std::string& Text, std::string& Cause) {
    return WriteFileAtomically(
        FileName, [&Text](const TTextSink& Sink) { Sink(Text); }, Cause);
}

bool WriteFileAtomically(const std::string& FileName, const std::function<void(const TTextSink&)>& Produce,
                         std::string& Cause) {
    const std::string tempName = FileName + ".tmp";
    TReplacedFile replaced(FileName);
    if (!WriteTempFile(tempName, FileName, Produce, Cause)) {
        return false;
    }
    if (BeforeReplace && !BeforeReplace(tempName)) {
        Cause = "ecriture interrompue avant le remplacement de " + FileName;
        return false;
    }
    if (::rename(tempName.c_str(), FileName.c_str()) != 0) {
        const int error = errno;
        ::unlink(tempName.c_str());
        return Fail(Cause, "remplacement de", FileName, error);
    }
    replaced.Release();
    return SyncFolderOf(FileName, Cause);
}

bool FileHolds(const std::string& FileName, const std::function<void(const TTextSink&)>& Produce) {
    std::ifstream file(FileName, std::ios::binary);
    bool same = file.is_open();
    std::string read;
    Produce([&](std::string_view Piece) {
        if (!same) {
            return;
        }
        read.resize(Piece.size());
        file.read(read.data(), static_cast<std::streamsize>(Piece.size()));
        same = file.gcount() == static_cast<std::streamsize>(Piece.size()) && read == Piece;
    });
    // Nothing may follow the text.
    return same && file.peek() == std::ifstream::traits_type::eof();
}
