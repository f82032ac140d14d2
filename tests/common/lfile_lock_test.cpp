/*
 * Checks that a folder lock has one holder at a time, and that it ends when its owner drops it or
 * its process dies. The lock lives as long as the attempt's Lock pointer.
 */
#include "lfile_lock.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/scoped_work_dir.h"

TEST(FileLock, OneHolderAtATimeUntilItLetsGo) {
    TScopedWorkDir dir;
    std::filesystem::create_directory("ledger");
    TFileLockAttempt first = TFileLock::TryAcquire("ledger");
    ASSERT_NE(first.Lock, nullptr) << first.Cause;
    // The refusal applies within one process too: first.Lock is still alive here, and
    // HeldElsewhere is set all the same.
    const TFileLockAttempt second = TFileLock::TryAcquire("ledger");
    EXPECT_EQ(second.Lock, nullptr);
    EXPECT_TRUE(second.HeldElsewhere);
    EXPECT_EQ(second.Cause, "ledger : deja verrouille par un autre processus");

    first.Lock.reset();
    EXPECT_NE(TFileLock::TryAcquire("ledger").Lock, nullptr);
}

TEST(FileLock, AMissingFolderIsRefusedWithTheSystemsReason) {
    TScopedWorkDir dir;
    const TFileLockAttempt attempt = TFileLock::TryAcquire("missing/ledger");
    EXPECT_EQ(attempt.Lock, nullptr);
    EXPECT_FALSE(attempt.HeldElsewhere);
    EXPECT_EQ(attempt.Cause, "missing/ledger : No such file or directory");
}

TEST(FileLock, AKilledHolderLeavesNoLockBehind) {
    TScopedWorkDir dir;
    std::filesystem::create_directory("ledger");
    // The child reports through this pipe once it has tried the lock; the parent's read blocks
    // until then, so it cannot test too early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const TFileLockAttempt attempt = TFileLock::TryAcquire("ledger");
        const char held = attempt.Lock ? 'y' : 'n';
        (void)!write(ready[1], &held, 1);
        pause(); // until killed: the lock is never let go by the program itself
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    EXPECT_TRUE(TFileLock::TryAcquire("ledger").HeldElsewhere);

    kill(holder, SIGKILL);
    // Waiting ensures the killed process is really gone, and its lock with it, before the next
    // attempt.
    waitpid(holder, nullptr, 0);
    const TFileLockAttempt after = TFileLock::TryAcquire("ledger");
    EXPECT_NE(after.Lock, nullptr) << after.Cause;
    close(ready[0]);
    close(ready[1]);
}
