#include "latomic_file.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

#include "support/file_faults.h"
#include "support/scoped_work_dir.h"

namespace fs = std::filesystem;

TEST(WriteFileAtomically, WritesANewFileAndReplacesAnOldOneWholeKeepingItsPermissions) {
    TScopedWorkDir dir;
    std::string cause;
    ASSERT_TRUE(WriteFileAtomically("f.txt", "first\n", cause)) << cause;
    EXPECT_EQ(ReadWholeFile("f.txt"), "first\n");

    fs::permissions("f.txt", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(WriteFileAtomically("f.txt", "second", cause)) << cause;
    EXPECT_EQ(ReadWholeFile("f.txt"), "second");
    EXPECT_EQ(fs::status("f.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1); // no temporary left
}

TEST(WriteFileAtomically, AnInterruptionBeforeTheRenameLeavesTheTargetUntouched) {
    TScopedWorkDir dir;
    WriteWholeFile("f.txt", "old");
    std::string seen;
    SetBeforeReplaceHook([&](const std::string& TempFileName) {
        seen = ReadWholeFile(TempFileName);
        return false;
    });
    std::string cause;
    EXPECT_FALSE(WriteFileAtomically("f.txt", "new", cause));
    SetBeforeReplaceHook(nullptr);
    EXPECT_EQ(cause, "ecriture interrompue avant le remplacement de f.txt");
    EXPECT_EQ(seen, "new"); // the new text was complete on disk before the rename
    EXPECT_EQ(ReadWholeFile("f.txt"), "old");
}

TEST(WriteFileAtomically, ReportsTheFailedStepWithTheSystemsReason) {
    TScopedWorkDir dir;
    WriteWholeFile("plain", "");
    std::string cause;
    EXPECT_FALSE(WriteFileAtomically("plain/f.txt", "x", cause));
    EXPECT_EQ(cause, "creation de plain/f.txt.tmp : Not a directory");

    fs::create_directory("target");
    EXPECT_FALSE(WriteFileAtomically("target", "x", cause)); // a folder cannot be replaced by a file
    EXPECT_EQ(cause, "remplacement de target : Is a directory");
    EXPECT_FALSE(fs::exists("target.tmp"));
}

namespace {

size_t OpenDescriptors() {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

} // namespace

// A large replaced file is closed off the caller's way, after its rename: however many are replaced,
// at most the last one may still be open, while its close runs.
TEST(WriteFileAtomically, ReplacedLargeFilesAreAllReleased) {
    TScopedWorkDir dir;
    const std::string large(2u << 20, 'x');
    std::string cause;
    ASSERT_TRUE(WriteFileAtomically("f.txt", large, cause)) << cause;
    const size_t before = OpenDescriptors();
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(WriteFileAtomically("f.txt", large + std::to_string(i), cause)) << cause;
    }
    EXPECT_LE(OpenDescriptors(), before + 1);
    EXPECT_EQ(ReadWholeFile("f.txt"), large + "3");
}

TEST(WriteFileAtomically, ALargeTextHandedInPiecesOfAnySizeArrivesWholeAndInOrder) {
    TScopedWorkDir dir;
    // Small pieces that are gathered, and pieces larger than any block that go out on their own.
    std::vector<std::string> pieces;
    std::string expected;
    for (size_t i = 0; expected.size() < (5u << 20); ++i) {
        const size_t size = i % 7 == 0 ? (300u << 10) + i : 1 + i % 97;
        pieces.emplace_back(size, static_cast<char>('a' + i % 26));
        expected += pieces.back();
    }
    std::string cause;
    ASSERT_TRUE(WriteFileAtomically(
        "f.txt",
        [&pieces](const TTextSink& Sink) {
            for (const std::string& piece : pieces) {
                Sink(piece);
            }
        },
        cause))
        << cause;
    EXPECT_EQ(ReadWholeFile("f.txt"), expected);
}

// A copy is a file of its own: what later happens to the original, rewritten in place or replaced,
// never reaches it. One the disk refuses leaves nothing behind.
TEST(CopyFileAtomically, CopiesWhatTheOriginalHoldsIntoAFileOfItsOwn) {
    TScopedWorkDir dir;
    const std::string original(300000, 'x');
    WriteWholeFile("ledger.xml", original);
    int fd = ::open("ledger.xml", O_RDONLY | O_CLOEXEC);
    std::string cause;
    ASSERT_TRUE(CopyFileAtomically(fd, "copy.xml", cause)) << cause;
    WriteWholeFile("ledger.xml", "changed in place");
    EXPECT_TRUE(WriteFileAtomically("ledger.xml", "replaced", cause));
    EXPECT_EQ(ReadWholeFile("copy.xml"), original);
    struct stat copy {};
    ASSERT_EQ(::stat("copy.xml", &copy), 0);
    EXPECT_EQ(copy.st_nlink, 1U);

    ::close(fd);
    fd = ::open("copy.xml", O_RDONLY | O_CLOEXEC);
    {
        TScopedFileSizeLimit fullDisk(1000);
        EXPECT_FALSE(CopyFileAtomically(fd, "refused.xml", cause));
    }
    EXPECT_EQ(cause, "ecriture de refused.xml.tmp : File too large");
    EXPECT_FALSE(fs::exists("refused.xml"));
    EXPECT_FALSE(fs::exists("refused.xml.tmp"));
    ::close(fd);

    EXPECT_FALSE(CopyFileAtomically(-1, "none.xml", cause));
    EXPECT_FALSE(fs::exists("none.xml"));
}

TEST(WriteFilesAtomically, ABatchIsWrittenWholeOrLeavesEveryFileAsItWas) {
    const TScopedWorkDir dir;
    std::string cause;
    ASSERT_TRUE(WriteFilesAtomically({{"a.eml", "premier"}, {"b.eml", std::string(5000, 'b')}}, cause))
        << cause;
    EXPECT_EQ(ReadWholeFile("a.eml"), "premier");
    EXPECT_EQ(ReadWholeFile("b.eml"), std::string(5000, 'b'));
    EXPECT_TRUE(WriteFilesAtomically({}, cause));

    {
        // The second file cannot be written whole: neither is replaced, no temporary file stays.
        const TScopedFileSizeLimit fullDisk(1000);
        EXPECT_FALSE(WriteFilesAtomically({{"a.eml", "second"}, {"b.eml", std::string(2000, 'c')}}, cause));
    }
    EXPECT_EQ(cause, "ecriture de b.eml.tmp : File too large");
    EXPECT_EQ(ReadWholeFile("a.eml"), "premier");
    EXPECT_EQ(ReadWholeFile("b.eml"), std::string(5000, 'b'));
    EXPECT_FALSE(std::filesystem::exists("a.eml.tmp"));
    EXPECT_FALSE(std::filesystem::exists("b.eml.tmp"));

    EXPECT_FALSE(WriteFilesAtomically({{"dossier/absent.eml", "x"}}, cause));
    EXPECT_EQ(cause, "creation de dossier/absent.eml.tmp : No such file or directory");
}
