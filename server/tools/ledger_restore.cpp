#include "ledger_restore.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "backups/backup_names.h"
#include "backups/ledger_backups.h"
#include "journal/journal_file.h"
#include "journal/journal_line.h"
#include "journal/journal_replay.h"
#include "kestrune_console.h"
#include "kestrune_server_unit.h"
#include "latomic_file.h"
#include "lreal_path.h"
#include "ltrace_unit.h"
#include "lxmldbmanager_unit.h"
#include "server_parts.h"

namespace {

const char* const ErrorHeading = "kestrune_server --tool restaurer :";

// A name as `sauvegardes` lists it is looked for in the backups' folder; a path is taken as it is.
std::string BackupPath(const std::string& Backup) {
    return Backup.find('/') == std::string::npos ? std::string(TLedgerBackups::FolderName) + "/" + Backup
                                                 : Backup;
}

// Whether the file reads as a ledger; else the error says why.
bool ReadsAsLedger(const std::string& Path) {
    try {
        const TXMLDBManager ledger(Path, TOpenMode::ReadOnly);
        return true;
    } catch (const EXMLDBReadError& error) {
        M.Error(ErrorHeading, Path, "n'est pas un registre lisible :", error.what());
        return false;
    }
}

// Writes a copy of the file Source as Target, atomically.
bool CopyFile(const std::string& Source, const std::string& Target) {
    const int fd = ::open(Source.c_str(), O_RDONLY | O_CLOEXEC);
    std::string cause = fd < 0 ? Source + " : " + std::strerror(errno) : "";
    const bool copied = fd >= 0 && CopyFileAtomically(fd, Target, cause);
    if (fd >= 0) {
        ::close(fd);
    }
    if (!copied) {
        M.Error(ErrorHeading, "copie impossible :", cause);
    }
    return copied;
}

// The ledger of a moment, made in a file of its own beside the ledger, then removed.
class TScratchLedger {
public:
    TScratchLedger() : fPath(RealPath(TKestrune_Form::LedgerFileName) + ".restauration") {}
    ~TScratchLedger() {
        std::error_code ignored;
        std::filesystem::remove(fPath, ignored);
    }
    TScratchLedger(const TScratchLedger&) = delete;
    TScratchLedger& operator=(const TScratchLedger&) = delete;

    const std::string& Path() const { return fPath; }

private:
    std::string fPath;
};

} // namespace

TLedgerRestore::TLedgerRestore(TJournalFile& Journal, TLedgerBackups& Backups, TToolOutput Output)
    : fJournal(Journal), fBackups(Backups), fOutput(std::move(Output)) {}

bool TLedgerRestore::FromBackup(const std::string& Backup) {
    const std::string path = BackupPath(Backup);
    fBackups.Keep(path);
    if (!ReadsAsLedger(path) || !Install(path, path)) {
        return false;
    }
    fOutput.WriteLine("registre restaure depuis " + path);
    return true;
}

bool TLedgerRestore::ToMoment(TDateTime Moment, bool Summary) {
    const std::vector<TBackupName> backups = ListBackups(TLedgerBackups::FolderName);
    const auto after = std::find_if(backups.begin(), backups.end(),
                                    [Moment](const TBackupName& Backup) { return Backup.Taken > Moment; });
    if (after == backups.begin()) {
        M.Error(ErrorHeading, "aucune sauvegarde prise au plus tard le", DateTimeToStr(Moment));
        return false;
    }
    const TBackupName& backup = *std::prev(after);
    const std::string path = std::string(TLedgerBackups::FolderName) + "/" + backup.FileName;
    fBackups.Keep(path);
    const TJournalSpan span = ChangesAfterBackup(fJournal.ReadAll(), backup.FileName, backup.Taken, Moment);
    if (!span.Refusal.empty()) {
        M.Error(ErrorHeading, "le journal ne couvre pas le", DateTimeToStr(Moment), ":", span.Refusal);
        return false;
    }
    TScratchLedger scratch;
    if (!ReadsAsLedger(path) || !CopyFile(path, scratch.Path())) {
        return false;
    }
    std::vector<std::string> replayed;
    {
        TKestruneConsole console;
        TServerParts parts(scratch.Path(), console, [] {});
        TJournalReplay replay(parts);
        for (const TJournalEntry& change : span.Changes) {
            if (const std::string refusal = replay.Replay(change); !refusal.empty()) {
                M.Error(ErrorHeading, "le journal ne couvre pas le", DateTimeToStr(Moment), ":", refusal);
                return false;
            }
            TJournalEntry shown = change;
            shown.Entier.clear();
            replayed.push_back(FormatJournalLine(shown));
        }
        if (!parts.PaiementsXMLDBMgr.Save()) {
            return false;
        }
    }
    const std::string what = "etat du " + DateTimeToStr(Moment) + " : " + backup.FileName + " et " +
                             std::to_string(replayed.size()) + " changement(s) du journal";
    if (!Install(scratch.Path(), what)) {
        return false;
    }
    fOutput.WriteLine("sauvegarde : " + backup.FileName + " du " + DateTimeToStr(backup.Taken));
    if (Summary) {
        fOutput.WriteLine("changements rejoues : " + std::to_string(replayed.size()));
    } else {
        std::for_each(replayed.begin(), replayed.end(), fOutput.WriteLine);
    }
    return true;
}

bool TLedgerRestore::Install(const std::string& Source, const std::string& What) {
    const std::string ledger = TKestrune_Form::LedgerFileName;
    // A ledger lost or removed has nothing to keep.
    std::string avant = "sans registre";
    if (std::filesystem::exists(ledger)) {
        const std::string kept = fBackups.Take();
        avant = "registre garde dans " + kept;
        if (kept.empty() || !fBackups.Wait()) {
            M.Error(ErrorHeading, "le registre actuel n'a pas pu etre sauvegarde : il est laisse tel quel");
            return false;
        }
    }
    if (!CopyFile(Source, RealPath(ledger))) {
        return false;
    }
    TJournalEntry line{.Stamp = DateTimeToStr(Now()),
                       .Sender = Sender,
                       .Command = JournalCommand,
                       .Avant = avant,
                       .Apres = "restaure"};
    SetJournalMessage(line, What);
    fJournal.Append(FormatJournalLine(line));
    // A restore to a later moment starts from this backup rather than across the restore. Its failure
    // is an error in the trace; the ledger is restored all the same.
    fBackups.Take();
    fBackups.Wait();
    return true;
}
