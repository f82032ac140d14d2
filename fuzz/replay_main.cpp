// Replays inputs through a fuzz target without libFuzzer: each argument is a file, or a folder whose
// files are run in name order. The test build runs every target over its seed corpus this way, so
// a fault the corpus shows stays caught by the ordinary compiler and sanitizers.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "support/scoped_work_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace {

std::vector<std::filesystem::path> InputFiles(const std::filesystem::path& Argument) {
    if (!std::filesystem::is_directory(Argument)) {
        return {Argument};
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(Argument)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char** argv) {
    size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        for (const std::filesystem::path& file : InputFiles(argv[i])) {
            if (!std::filesystem::exists(file)) {
                std::fprintf(stderr, "replay: no such input %s\n", file.c_str());
                return 1;
            }
            const std::string input = ReadWholeFile(file);
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
            ++count;
        }
    }
    std::printf("replay: %zu inputs\n", count);
    return count > 0 ? 0 : 1;
}
