#include "ledger_found_different.h"

#include "backups/ledger_backups.h"
#include "journal_file.h"
#include "journal_line.h"
#include "ledger_journal.h"
#include "lfile_checksum.h"
#include "ltrace_unit.h"

std::optional<uint64_t> ChecksumTheJournalDescribes(const std::vector<std::string>& Lines) {
    std::optional<uint64_t> backup;
    for (auto line = Lines.rbegin(); line != Lines.rend(); ++line) {
        const std::optional<TJournalEntry> entry = ParseJournalLine(*line);
        if (!entry) {
            continue;
        }
        // A backup's line comes once its copy is done, maybe after later changes: a change's line
        // says more surely what the file became.
        if (entry->Command == TLedgerBackups::JournalCommand) {
            backup = backup ? backup : entry->Somme;
            continue;
        }
        // A reminder's line describes no file.
        if (entry->Command == TLedgerJournal::RelanceCommand) {
            continue;
        }
        return entry->Somme;
    }
    return backup;
}

bool CheckLedgerAgainstJournal(const std::string& LedgerFileName, TJournalFile& Journal,
                               const std::string& Sender) {
    // Opens the journal first: a cut last line is set aside before the lines are read.
    const unsigned long long last = Journal.LastNumber();
    const std::optional<uint64_t> described = ChecksumTheJournalDescribes(Journal.ReadAll());
    const std::optional<uint64_t> found = FileChecksumOf(LedgerFileName);
    if (!described || !found || *described == *found) {
        return true;
    }
    M.Warning(
        "Kestrune Server :", LedgerFileName, "n'est pas le registre que decrit la derniere ligne du journal",
        "(arret entre un enregistrement et sa ligne, ou modification hors du serveur) : une ligne le dit,",
        "et une sauvegarde le garde tel qu'il a ete trouve");
    TJournalEntry line{.Sender = Sender,
                       .Command = FoundDifferentCommand,
                       .Avant = "decrit par la ligne " + std::to_string(last) + ", somme " +
                                ChecksumText(*described),
                       .Apres = "fichier trouve different",
                       .Somme = found};
    if (!Journal.Append(line)) {
        M.Warning("Kestrune Server :", Journal.LastFailure());
    }
    return false;
}
