#include "lfile_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TFileLockAttempt TFileLock::TryAcquire(const std::string& Path) {
    const int fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {.Cause = Path + " : " + std::strerror(errno)};
    }
    // flock rather than fcntl: its lock belongs to this open file, so a second holder in the same
    // process is refused too, and closing some other descriptor of the file does not drop it.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) {
            return {.HeldElsewhere = true, .Cause = Path + " : deja verrouille par un autre processus"};
        }
        return {.Cause = Path + " : " + std::strerror(error)};
    }
    return {.Lock = std::unique_ptr<TFileLock>(new TFileLock(fd))};
}

TFileLock::~TFileLock() {
    close(fFd);
}
