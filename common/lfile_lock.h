#pragma once
// An exclusive lock on a file or a folder, held for as long as the object lives. The system keeps it on
// behalf of the open file, so it goes when the process ends however it ends: a crash or a kill never leaves a
// stale lock behind, and no one ever has to remove the lock file by hand.
#include <memory>
#include <string>

class TFileLock;

struct TFileLockAttempt {
    // Null when the lock was not taken.
    std::unique_ptr<TFileLock> Lock = nullptr;
    // Someone else holds it (rather than the file not opening).
    bool HeldElsewhere = false;
    // Why it was not taken, with the file's name.
    std::string Cause = "";
};

class TFileLock {
public:
    // Takes the lock on an existing file or folder without waiting. A folder that holds files cannot
    // be removed from under its holder, as a lock file could be.
    static TFileLockAttempt TryAcquire(const std::string& Path);

    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

private:
    explicit TFileLock(int Fd) : fFd(Fd) {}

    int fFd;
};
