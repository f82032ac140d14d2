// kestrune_bench: generates the ledger and the client base of one size, starts the real server and
// clients server on them and prints what a workstation sees: start, first grid, round trips, a
// payment with its save, four workstations at once, and the server's peak memory. At S, the same
// figures for the server built on the reference walker, side by side.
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

TFigures Run(const TBenchPrograms& Programs, const TBenchData& Data) {
    const fs::path dir = PrepareWorkDir(Data);
    TFigures figures = RunScenario(Programs, Data, dir.string(), std::cerr);
    fs::remove_all(dir);
    return figures;
}

std::string Megabytes(size_t Bytes) {
    return FormatNumber(static_cast<double>(Bytes) / (1024 * 1024)) + " MB";
}

} // namespace

int main(int argc, char** argv) {
    const std::string sizeName = argc == 2 ? argv[1] : "";
    const TBenchSize* size = FindBenchSize(sizeName);
    if (size == nullptr) {
        std::cerr << "usage: kestrune_bench S|M|L\n"
                     "  S: 200 clients, 2 000 invoices; M: 2 000 and 20 000; L: 9 000 and 90 000\n";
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
        const TFigures figures = Run({KESTRUNE_SERVER_PATH, KESTRUNE_CLIENTS_SERVER_PATH}, data);
        // The plain walker would take hours on the larger ledgers; S shows the ratio.
        if (size->Name == "S") {
            const TFigures reference =
                Run({KESTRUNE_REFERENCE_SERVER_PATH, KESTRUNE_CLIENTS_SERVER_PATH}, data);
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
