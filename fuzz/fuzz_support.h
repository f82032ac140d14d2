#pragma once
// What the fuzz targets share: the input cut into lines, a folder of their own for the files they
// write, a quiet messenger, and the way a broken promise is reported.
#include <QXmlStreamReader>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "ltrace_unit.h"

// The input as lines cut at each line feed only, so that a line can still carry a carriage return.
inline std::vector<std::string> InputLines(const uint8_t* Data, size_t Size) {
    const std::string text(reinterpret_cast<const char*>(Data), Size);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// A folder in the system's temporary space for the files of this process, removed when it ends:
// a target never writes into the repository or into a working folder's Data. The shared-memory
// folder is preferred where there is one: the store flushes every save to the disk, and on a disk
// most of a run would be spent waiting for it.
class TFuzzWorkDir {
public:
    static const std::filesystem::path& Path() {
        static const TFuzzWorkDir dir;
        return dir.fPath;
    }

private:
    TFuzzWorkDir() {
        const std::filesystem::path memory = "/dev/shm";
        const std::filesystem::path parent =
            std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path();
        std::string pattern = (parent / "kestrune-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("kestrune fuzz: mkdtemp");
            std::abort();
        }
        fPath = pattern;
    }
    ~TFuzzWorkDir() {
        std::error_code ignored;
        std::filesystem::remove_all(fPath, ignored);
    }

    std::filesystem::path fPath;
};

// Empty when the reader reads Text to its end as well-formed XML 1.0; else its reason and the line.
// A strict reader that shares nothing with the units; the ledger uses no namespaces, so none are
// processed.
inline std::string StrictReadError(QXmlStreamReader& Reader, const std::string& Text) {
    Reader.setNamespaceProcessing(false);
    while (!Reader.atEnd()) {
        Reader.readNext();
    }
    if (!Reader.hasError()) {
        return "";
    }
    const std::vector<std::string> lines =
        InputLines(reinterpret_cast<const uint8_t*>(Text.data()), Text.size());
    const size_t line = static_cast<size_t>(Reader.lineNumber());
    return Reader.errorString().toStdString() + " on line " + std::to_string(line) + ": " +
           (line >= 1 && line <= lines.size() ? lines[line - 1] : "");
}

// Text as the bytes of a file: its declaration decides how they are read.
inline std::string StrictXMLError(const std::string& Text) {
    QXmlStreamReader reader(QByteArray::fromStdString(Text));
    return StrictReadError(reader, Text);
}

// Text read as UTF-8, whatever its declaration says, as the ledger's reader reads every file.
inline std::string StrictUtf8XMLError(const std::string& Text) {
    QXmlStreamReader reader(QString::fromStdString(Text));
    return StrictReadError(reader, Text);
}

// Bad input makes the units report errors; that is expected here, and printing thousands of them
// would only slow the run down.
inline void QuietMessenger() {
    static const bool quiet = [] {
        M.SetNotifier([](const std::string&, const std::string&) {});
        return true;
    }();
    (void)quiet;
}

// A promise of the code under test does not hold: the fuzzer keeps the input that shows it.
[[noreturn]] inline void FuzzFailure(const std::string& What) {
    std::fprintf(stderr, "kestrune fuzz: %s\n", What.c_str());
    std::abort();
}
