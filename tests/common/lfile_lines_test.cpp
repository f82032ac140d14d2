#include "lfile_lines.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/scoped_work_dir.h"

using TLines = std::vector<std::string>;

TEST(SplitLines, AnyOfTheThreeLineEndsEndsALine) {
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
