#include "lfile_output.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/scoped_work_dir.h"

namespace {

// The output to out.txt, copying from a source file in SourceFolder, both open for the test's scope.
class TOutputFiles {
public:
    explicit TOutputFiles(const std::string& Source, const std::filesystem::path& SourceFolder = ".")
        : fSourceName(SourceFolder / ("kestrune-source-" + std::to_string(::getpid()))) {
        WriteWholeFile(fSourceName, Source);
        fSource = ::open(fSourceName.c_str(), O_RDONLY | O_CLOEXEC);
        fOut = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    }
    ~TOutputFiles() {
        ::close(fSource);
        ::close(fOut);
        std::filesystem::remove(fSourceName);
    }
    TOutputFiles(const TOutputFiles&) = delete;
    TOutputFiles& operator=(const TOutputFiles&) = delete;

    int Source() const { return fSource; }
    int Out() const { return fOut; }

private:
    std::filesystem::path fSourceName;
    int fSource = -1;
    int fOut = -1;
};

} // namespace

// Copies held back to join the next one must still come out in their place among the texts; from
// another file system (the memory one), where the kernel may refuse to copy, they go through a buffer.
TEST(FileOutput, CopiesAndTextsComeOutInOrder) {
    for (const char* folder : {".", "/dev/shm"}) {
        if (!std::filesystem::is_directory(folder)) {
            continue;
        }
        SCOPED_TRACE(folder);
        TScopedWorkDir dir;
        TOutputFiles files("0123456789", folder);
        TFileOutput output(files.Out(), files.Source());
        output.Write("a");
        output.Copy(2, 3);
        output.Copy(5, 2); // follows the one before: one copy
        output.Write("b");
        output.Copy(0, 1);
        output.Copy(9, 1); // does not follow: a copy of its own
        EXPECT_EQ(output.Flush(), 0);
        EXPECT_EQ(ReadWholeFile("out.txt"), "a23456b09");
    }
}

TEST(FileOutput, ACopyPastTheEndOfTheSourceFailsTheOutput) {
    TScopedWorkDir dir;
    TOutputFiles files("0123456789");
    TFileOutput output(files.Out(), files.Source());
    output.Copy(8, 5);
    output.Write("dropped");
    EXPECT_EQ(output.Flush(), ENODATA);
}
