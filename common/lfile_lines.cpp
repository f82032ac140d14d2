#include "lfile_lines.h"

#include <filesystem>
#include <fstream>
#include <sstream>

bool FileExists(const std::string& FileName) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(FileName, ignored);
}

std::vector<std::string> SplitLines(const std::string& Text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < Text.size()) {
        const size_t end = Text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(Text.substr(start));
            break;
        }
        lines.push_back(Text.substr(start, end - start));
        start = end + 1;
        if (Text[end] == '\r' && start < Text.size() && Text[start] == '\n') {
            ++start;
        }
    }
    return lines;
}

std::vector<std::string> ReadFileLines(const std::string& FileName) {
    std::ifstream file(FileName, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return SplitLines(content.str());
}

bool WriteFileLines(const std::string& FileName, const std::vector<std::string>& Lines) {
    std::ofstream file(FileName, std::ios::binary | std::ios::trunc);
    for (const std::string& line : Lines) {
        file << line << '\n';
    }
    return static_cast<bool>(file.flush());
}
