/*
 * Checks how text is cut into lines and how files are tested for and read. The file tests work in
 * a scoped folder, so relative names such as absent.txt refer to nothing left over from elsewhere.
 */
#include "lfile_lines.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/scoped_work_dir.h"

using TLines = std::vector<std::string>;

TEST(SplitLines, AnyOfTheThreeLineEndsEndsALine) {
    // A line end closes a line and does not open another, so "a\n" is one line and "\r\n" alone is
    // one empty line. CR LF counts once, while "\r\r" counts twice and leaves an empty line
    // between.
    const std::pair<std::string, TLines> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n\nb\r\n", {"a", "", "b"}},
        {"\r\n", {""}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
    };
    for (const auto& [text, lines] : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(SplitLines(text), lines);
    }
}

TEST(FileLines, AFolderIsNoFileAndAMissingFileHasNoLines) {
    TScopedWorkDir dir;
    std::filesystem::create_directory("Data");
    WriteWholeFile("x.txt", "1\r\n2");
    EXPECT_TRUE(FileExists("x.txt"));
    EXPECT_FALSE(FileExists("Data"));
    EXPECT_FALSE(FileExists("absent.txt"));
    EXPECT_EQ(ReadFileLines("x.txt"), (TLines{"1", "2"}));
    EXPECT_TRUE(ReadFileLines("absent.txt").empty());
}

// The caller chooses where the bytes go; a file that cannot be read says why and names itself.
TEST(FileLines, WholeFileGoesWhereTheCallerAllocatesOrTheCauseIsGiven) {
    TScopedWorkDir dir;
    WriteWholeFile("x.txt", "abc");
    std::string text;
    std::string cause;
    // Called with the file's size, it must return room for that many bytes; resizing first also
    // gives the string its final length.
    const auto intoText = [&text](size_t Size) {
        text.resize(Size);
        return text.data();
    };
    EXPECT_EQ(ReadWholeFile("x.txt", intoText, cause), 3u);
    EXPECT_EQ(text, "abc");
    WriteWholeFile("empty.txt", "");
    EXPECT_EQ(ReadWholeFile("empty.txt", intoText, cause), 0u);

    EXPECT_FALSE(ReadWholeFile("absent.txt", intoText, cause));
    EXPECT_EQ(cause, "absent.txt : No such file or directory");
    // A null pointer from the callback means no room, reported as the system's out-of-memory text.
    EXPECT_FALSE(ReadWholeFile(
        "x.txt", [](size_t) { return static_cast<char*>(nullptr); }, cause));
    EXPECT_EQ(cause, "x.txt : Cannot allocate memory");
}
