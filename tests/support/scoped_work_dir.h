#pragma once
// A fresh temporary folder made the working directory for one test, since every data file of the
// program is relative to the working directory. Removed, with its content, at the end.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

class TScopedWorkDir {
public:
    TScopedWorkDir() : fPrevious(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrune-test-XXXXXX").string();
        fPath = mkdtemp(pattern.data());
        std::filesystem::current_path(fPath);
    }
    ~TScopedWorkDir() {
        std::filesystem::current_path(fPrevious);
        std::error_code ignored;
        std::filesystem::remove_all(fPath, ignored);
    }
    TScopedWorkDir(const TScopedWorkDir&) = delete;
    TScopedWorkDir& operator=(const TScopedWorkDir&) = delete;

    const std::filesystem::path& Path() const { return fPath; }

private:
    std::filesystem::path fPrevious;
    std::filesystem::path fPath;
};

inline std::string ReadWholeFile(const std::filesystem::path& Path) {
    std::ifstream file(Path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

inline void WriteWholeFile(const std::filesystem::path& Path, const std::string& Content) {
    std::ofstream file(Path, std::ios::binary | std::ios::trunc);
    file << Content;
}
