#pragma once
// An exclusive lock on a file, held for as long as the object lives. The system keeps it on behalf of
// the open file, so it goes when the process ends however it ends: a crash or a kill never leaves a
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
    // Takes the lock on FileName (created when missing) without waiting.
    static TFileLockAttempt TryAcquire(const std::string& FileName);

    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

private:
    explicit TFileLock(int Fd) : fFd(Fd) {}

    int fFd;
};
