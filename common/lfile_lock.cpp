#include "lfile_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TFileLockAttempt TFileLock::TryAcquire(const std::string& FileName) {
    const int fd = open(FileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return {.Cause = FileName + " : " + std::strerror(errno)};
    }
    // flock rather than fcntl: its lock belongs to this open file, so a second holder in the same
    // process is refused too, and closing some other descriptor of the file does not drop it.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) {
            return {.HeldElsewhere = true, .Cause = FileName + " : deja verrouille par un autre processus"};
        }
        return {.Cause = FileName + " : " + std::strerror(error)};
    }
    return {.Lock = std::unique_ptr<TFileLock>(new TFileLock(fd))};
}

TFileLock::~TFileLock() {
    close(fFd);
}
