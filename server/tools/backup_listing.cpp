/*
 * Opens each backup found in the folder as a read-only ledger, counts its clients and invoices,
 * and gathers the rows into one table. Nothing is written until the last backup has been read,
 * because AlignedLines takes the whole table at once. A backup that cannot be read keeps its row.
 */
#include "backup_listing.h"

#include <filesystem>
#include <system_error>

#include "backups/backup_names.h"
#include "backups/ledger_backups.h"
#include "kestrune_console.h"
#include "ltrace_unit.h"
#include "lxmldbmanager_unit.h"
#include "text_table_lines.h"

namespace {

// The file name, the date and whether it reads on the left; the size and counts on the right.
constexpr size_t TextColumns = 3;

struct TLedgerCounts {
    size_t Clients = 0;
    size_t Factures = 0;
};

// A missing element gives an empty range in pugixml, so a ledger without clients counts 0 and 0;
// two clients with 3 and 0 invoices count 2 and 3.
TLedgerCounts CountOf(const TXMLDBManager& Ledger) {
    TLedgerCounts counts;
    for (const pugi::xml_node client : Ledger.RootElement().child("clients").children("client")) {
        ++counts.Clients;
        for ([[maybe_unused]] const pugi::xml_node facture : client.child("factures").children("facture")) {
            ++counts.Factures;
        }
    }
    return counts;
}

std::vector<std::string> Row(const std::string& Folder, const TBackupName& Backup) {
    const std::string path = Folder + "/" + Backup.FileName;
    std::error_code error;
    // With the error code, a file that cannot be measured shows "?" instead of throwing and ending
    // the listing.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    const std::string sizeText = error ? "?" : std::to_string(size);
    try {
        const TXMLDBManager ledger(path, TOpenMode::ReadOnly);
        const TLedgerCounts counts = CountOf(ledger);
        return {Backup.FileName, DateTimeToStr(Backup.Taken),    "oui",
                sizeText,        std::to_string(counts.Clients), std::to_string(counts.Factures)};
    } catch (const EXMLDBReadError& unreadable) {
        // Why, beside the table: a cause would stretch its column for every row.
        M.Warning("sauvegarde illisible :", unreadable.what());
        // Still six cells, to match the header; the counts stay empty, since 0 would read as a
        // ledger without clients.
        return {Backup.FileName, DateTimeToStr(Backup.Taken), "non", sizeText, "", ""};
    }
}

} // namespace

TBackupListing::TBackupListing(TToolOutput Output) : fOutput(std::move(Output)) {}

void TBackupListing::Run() {
    const std::vector<TBackupName> backups = ListBackups(TLedgerBackups::FolderName);
    std::vector<std::vector<std::string>> table = {
        {"sauvegarde", "date", "lisible", "octets", "clients", "factures"}};
    fOutput.Console.SetProgressMax(static_cast<int>(backups.size()));
    for (size_t i = 0; i < backups.size(); ++i) {
        fOutput.Console.SetProgress(static_cast<int>(i));
        table.push_back(Row(TLedgerBackups::FolderName, backups[i]));
    }
    for (const std::string& line : AlignedLines(table, TextColumns)) {
        fOutput.WriteLine(line);
    }
}
