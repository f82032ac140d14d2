#include "latomic_file.h"

#include "lfile_output.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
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

// The file about to be replaced, held open from before the write until after the rename: the write
// may copy from it, and the rename does not free it.
class TReplacedFile {
public:
    explicit TReplacedFile(const std::string& FileName)
        : fFd(::open(FileName.c_str(), O_RDONLY | O_CLOEXEC)), fIdentity(IdentityOf(fFd)) {}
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
        if (fIdentity && fIdentity->Size >= LargeFile) {
            static TBackgroundCloser closer;
            closer.Close(std::exchange(fFd, -1));
        }
    }

    int Fd() const { return fFd; }
    const std::optional<TFileIdentity>& Identity() const { return fIdentity; }

private:
    int fFd;
    std::optional<TFileIdentity> fIdentity;
};

// Fills Buffer from Fd; false when the file ends first or on an error.
bool ReadAll(int Fd, std::string& Buffer) {
    size_t done = 0;
    while (done < Buffer.size()) {
        const ssize_t n = ::read(Fd, Buffer.data() + done, Buffer.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Records the failed step with the system's reason, for the caller's message.
bool Fail(std::string& Cause, const std::string& Step, const std::string& FileName, int Error) {
    Cause = Step + " " + FileName + " : " + std::strerror(Error);
    return false;
}

// Writes, checks and flushes the temporary file, with the permissions of the file it will replace. The
// output's copies come from CopySource.
bool WriteTempFile(const std::string& TempName, const std::string& FileName, const TReplacedFile& Replaced,
                   int CopySource, const TProduceOutput& Produce, const TCheckWritten& Check,
                   std::string& Cause, std::optional<TFileIdentity>* Written) {
    // Open for reading too, so that the check reads what was written.
    const int fd = ::open(TempName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return Fail(Cause, "creation de", TempName, errno);
    }
    struct stat target {};
    if (::stat(FileName.c_str(), &target) == 0) {
        ::fchmod(fd, target.st_mode & 07777);
    }
    TFileOutput output(fd, CopySource);
    Produce(output, Replaced.Identity());
    int writeError = output.Flush();
    if (writeError == 0 && Check && !Check(fd, Cause)) {
        ::close(fd);
        ::unlink(TempName.c_str());
        return false;
    }
    if (writeError == 0 && ::fsync(fd) != 0) {
        writeError = errno;
    }
    if (writeError == 0 && Written) {
        // Once flushed: the rename changes neither the file's size nor its modification time.
        *Written = IdentityOf(fd);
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

// Writes FileName atomically; the output's copies come from CopySource, or else from the file replaced.
bool WriteWithCopiesFrom(const std::string& FileName, std::optional<int> CopySource,
                         const TProduceOutput& Produce, std::string& Cause,
                         std::optional<TFileIdentity>* Written, const TCheckWritten& Check) {
    const std::string tempName = FileName + ".tmp";
    TReplacedFile replaced(FileName);
    if (!WriteTempFile(tempName, FileName, replaced, CopySource.value_or(replaced.Fd()), Produce, Check,
                       Cause, Written)) {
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

} // namespace

bool WriteFilesAtomically(const std::vector<std::pair<std::string, std::string>>& Files, std::string& Cause) {
    std::vector<std::string> temps;
    const auto dropTemps = [&temps](size_t From) {
        for (size_t i = From; i < temps.size(); ++i) {
            ::unlink(temps[i].c_str());
        }
    };
    for (const auto& [fileName, text] : Files) {
        const std::string tempName = fileName + ".tmp";
        const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            dropTemps(0);
            return Fail(Cause, "creation de", tempName, errno);
        }
        temps.push_back(tempName);
        TFileOutput output(fd, -1);
        output.Write(text);
        const int writeError = output.Flush();
        if (writeError != 0 || ::close(fd) != 0) {
            const int error = writeError != 0 ? writeError : errno;
            dropTemps(0);
            return Fail(Cause, "ecriture de", tempName, error);
        }
    }
    if (temps.empty()) {
        return true;
    }
    // One flush of the file system for the whole batch, through any file of it.
    const int lastFd = ::open(temps.back().c_str(), O_RDONLY | O_CLOEXEC);
    if (lastFd < 0 || ::syncfs(lastFd) != 0) {
        const int error = errno;
        if (lastFd >= 0) {
            ::close(lastFd);
        }
        dropTemps(0);
        return Fail(Cause, "synchronisation de", temps.back(), error);
    }
    ::close(lastFd);
    for (size_t i = 0; i < Files.size(); ++i) {
        if (::rename(temps[i].c_str(), Files[i].first.c_str()) != 0) {
            const int error = errno;
            dropTemps(i);
            return Fail(Cause, "remplacement de", Files[i].first, error);
        }
    }
    return SyncFolderOf(Files.back().first, Cause);
}

void SetBeforeReplaceHook(TBeforeReplaceHook Hook) {
    BeforeReplace = std::move(Hook);
}

bool WriteFileAtomically(const std::string& FileName, const std::string& Text, std::string& Cause) {
    return WriteFileAtomically(
        FileName, [&Text](const TTextSink& Sink) { Sink(Text); }, Cause);
}

bool WriteFileAtomically(const std::string& FileName, const std::function<void(const TTextSink&)>& Produce,
                         std::string& Cause) {
    return WriteFileAtomically(
        FileName,
        [&Produce](TFileOutput& Output, const std::optional<TFileIdentity>&) {
            Produce([&Output](std::string_view Piece) { Output.Write(Piece); });
        },
        Cause);
}

bool WriteFileAtomically(const std::string& FileName, const TProduceOutput& Produce, std::string& Cause,
                         std::optional<TFileIdentity>* Written, const TCheckWritten& Check) {
    return WriteWithCopiesFrom(FileName, std::nullopt, Produce, Cause, Written, Check);
}

bool CopyFileAtomically(int SourceFd, const std::string& FileName, std::string& Cause) {
    const std::optional<TFileIdentity> source = IdentityOf(SourceFd);
    if (!source) {
        return Fail(Cause, "lecture de l'original de", FileName, SourceFd < 0 ? EBADF : errno);
    }
    return WriteWithCopiesFrom(
        FileName, SourceFd,
        [&source](TFileOutput& Output, const std::optional<TFileIdentity>&) {
            Output.Copy(0, static_cast<uint64_t>(source->Size));
        },
        Cause, nullptr, nullptr);
}

bool FileHolds(const std::string& FileName, const std::function<void(const TTextSink&)>& Produce,
               TFileIdentity* Identity) {
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    const std::optional<TFileIdentity> identity = IdentityOf(fd);
    bool same = identity.has_value();
    std::string read;
    Produce([&](std::string_view Piece) {
        if (same) {
            read.resize(Piece.size());
            same = ReadAll(fd, read) && read == Piece;
        }
    });
    // Nothing may follow the text.
    char more = 0;
    same = same && ::read(fd, &more, 1) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    if (same && Identity) {
        *Identity = *identity;
    }
    return same;
}
