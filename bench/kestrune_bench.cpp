// kestrune_bench: generates the ledger and the client base of one size, starts the real server and
// clients server on them and prints what a workstation sees: start, first grid, round trips, a
// payment with its save, four workstations at once, and the server's peak memory. At S, the same
// figures for the server built on the reference walker, side by side. Given a number of runs, each
// figure is the median of that many runs, with its range.
#include <QCoreApplication>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "bench_figures.h"
#include "bench_ledger.h"
#include "bench_scenario.h"
#include "bench_workstation.h"

namespace {

namespace fs = std::filesystem;

// The server's working folder as it ships, with the generated ledger, and the clients server's file.
fs::path PrepareWorkDir(const TBenchData& Data) {
    std::string pattern = (fs::temp_directory_path() / "kestrune-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a working folder in " + fs::temp_directory_path().string());
    }
    const fs::path dir = pattern;
    fs::copy(fs::path(KESTRUNE_SOURCE_DIR) / "Data", dir / "Data", fs::copy_options::recursive);
    std::ofstream(dir / "Data" / "Paiements.xml", std::ios::binary | std::ios::trunc) << Data.LedgerXml;
    std::ofstream(dir / "clients.db", std::ios::binary | std::ios::trunc) << Data.ClientFile;
    return dir;
}

TFigures Run(const TBenchPrograms& Programs, const TBenchData& Data, int Runs) {
    std::vector<TFigures> runs;
    for (int i = 0; i < Runs; ++i) {
        const fs::path dir = PrepareWorkDir(Data);
        runs.push_back(RunScenario(Programs, Data, dir.string(), std::cerr));
        fs::remove_all(dir);
    }
    return Runs == 1 ? runs.front() : MedianOfRuns(runs);
}

// The number of runs named on the command line: 1 when none is, 0 when it is not a number from 1 to
// MaxRuns.
int RunsArgument(int argc, char** argv) {
    constexpr int MaxRuns = 50;
    if (argc < 3) {
        return 1;
    }
    const std::string text = argv[2];
    const bool digits = !text.empty() && text.size() <= 2 &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const int runs = digits ? std::stoi(text) : 0;
    return runs <= MaxRuns ? runs : 0;
}

std::string Megabytes(size_t Bytes) {
    return FormatNumber(static_cast<double>(Bytes) / (1024 * 1024)) + " MB";
}

} // namespace

int main(int argc, char** argv) {
    // The browsers' HTTPS sockets want the application object, even blocking and without its loop.
    QCoreApplication application(argc, argv);
    const std::string sizeName = argc == 2 || argc == 3 ? argv[1] : "";
    const TBenchSize* size = FindBenchSize(sizeName);
    const int runs = RunsArgument(argc, argv);
    if (size == nullptr || runs == 0) {
        std::cerr << "usage: kestrune_bench S|M|L [RUNS]\n"
                     "  S: 200 clients, 2 000 invoices; M: 2 000 and 20 000; L: 9 000 and 90 000\n"
                     "  RUNS (1 to 50, 1 by default): each figure is the median of that many runs\n";
        return 2;
    }
    try {
        const auto started = TBenchClock::now();
        const TBenchData data = GenerateBenchData(size->Clients, size->Factures);
        std::cout << "kestrune bench " << size->Name << ": " << size->Clients << " clients, "
                  << size->Factures << " invoices, " << data.PaiementCount << " payments; ledger "
                  << Megabytes(data.LedgerXml.size()) << ", client base " << Megabytes(data.BaseLength)
                  << "; seed " << BenchSeed << "; generated in "
                  << FormatNumber(Ms(TBenchClock::now() - started)) << " ms\n\n"
                  << std::flush;
        const TFigures figures = Run({KESTRUNE_SERVER_PATH, KESTRUNE_CLIENTS_SERVER_PATH}, data, runs);
        // The plain walker would take hours on the larger ledgers; S shows the ratio.
        if (size->Name == "S") {
            const TFigures reference =
                Run({KESTRUNE_REFERENCE_SERVER_PATH, KESTRUNE_CLIENTS_SERVER_PATH}, data, runs);
            PrintFiguresSideBySide(std::cout, figures, reference, "indexed store", "reference walker");
        } else {
            PrintFigures(std::cout, figures);
        }
    } catch (const std::exception& error) {
        std::cerr << "kestrune_bench: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
