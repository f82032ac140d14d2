#include "lreal_path.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string RealPath(const std::string& FileName) {
    std::error_code error;
    const fs::path real = fs::canonical(FileName, error);
    return error ? FileName : real.string();
}

std::string RealFolderOf(const std::string& FileName) {
    const fs::path folder = fs::path(RealPath(FileName)).parent_path();
    return folder.empty() ? "." : folder.string();
}
