#include "latomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TBeforeReplaceHook BeforeReplace;

// Records the failed step with the system's reason, for the caller's message.
bool Fail(std::string& Cause, const std::string& Step, const std::string& FileName, int Error) {
    Cause = Step + " " + FileName + " : " + std::strerror(Error);
    return false;
}

bool WriteAll(int Fd, const std::string& Text) {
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

// Writes and flushes the temporary file, with the permissions of the file it will replace.
bool WriteTempFile(const std::string& TempName, const std::string& FileName, const std::string& Text,
                   std::string& Cause) {
    const int fd = ::open(TempName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return Fail(Cause, "creation de", TempName, errno);
    }
    struct stat target {};
    if (::stat(FileName.c_str(), &target) == 0) {
        ::fchmod(fd, target.st_mode & 07777);
    }
    const bool written = WriteAll(fd, Text) && ::fsync(fd) == 0;
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        const int error = written ? errno : writeError;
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
    const std::string tempName = FileName + ".tmp";
    if (!WriteTempFile(tempName, FileName, Text, Cause)) {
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
    return SyncFolderOf(FileName, Cause);
}
