/*
 * Replaces the ledger by one of its backups, or by a state rebuilt from a backup and the journal's
 * changes. FromBackup and ToMoment differ in how they get a readable source file; both end in
 * Install, the one place that writes over the ledger. ToMoment lets StartFor pick the backup and
 * its span of changes, replays them on a scratch copy, and hands that copy to Install only once
 * the checks held or the caller accepted a break.
 */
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
#include "lfile_checksum.h"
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
        // Opened only for the error its constructor may throw; an exception other than
        // EXMLDBReadError goes through to the caller.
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
    // errno is read at once, before another call can change it; the && below then skips the copy,
    // which leaves this reason in cause.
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
        // With an error_code, remove does not throw on a filesystem error, and a file never made
        // is no error: ToMoment may return before the copy exists.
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

// Backup is set whenever Span.Refusal is empty; ToMoment relies on that when it dereferences
// Backup.
struct TLedgerRestore::TStart {
    std::optional<TBackupName> Backup = std::nullopt;
    TJournalSpan Span = {};
};

TLedgerRestore::TStart TLedgerRestore::StartFor(TMilliseconds Moment) const {
    const std::vector<std::string> lines = fJournal.ReadAll();
    std::vector<TBackupName> backups = ListBackups(TLedgerBackups::FolderName);
    std::erase_if(backups,
                  [Moment](const TBackupName& Backup) { return MillisecondsOf(Backup.Taken) > Moment; });
    if (backups.empty()) {
        return {.Span = {.Refusal = "aucune sauvegarde prise au plus tard le " + MillisecondsToStr(Moment)}};
    }
    // Newest first; one asked for within the moment's second but after it holds too much.
    TStart start;
    // The walk from the end needs ListBackups to give the oldest first. Only TooLate moves on to
    // an older backup: a span refused for another reason is returned as it is, and its refusal
    // ends the restore.
    for (auto backup = backups.rbegin(); backup != backups.rend(); ++backup) {
        start = {*backup, ChangesAfterBackup(lines, backup->FileName, backup->Taken, Moment)};
        if (!start.Span.TooLate) {
            return start;
        }
    }
    return {.Span = {.Refusal = "aucune sauvegarde prise au plus tard le " + MillisecondsToStr(Moment)}};
}

bool TLedgerRestore::ToMoment(TMilliseconds Moment, TMomentOptions Options) {
    const std::string asked = MillisecondsToStr(Moment);
    const TStart start = StartFor(Moment);
    if (!start.Span.Refusal.empty()) {
        M.Error(ErrorHeading, "le journal ne couvre pas le", asked, ":", start.Span.Refusal);
        return false;
    }
    const TBackupName& backup = *start.Backup;
    const TJournalSpan& span = start.Span;
    const std::string path = std::string(TLedgerBackups::FolderName) + "/" + backup.FileName;
    fBackups.Keep(path);
    // Without a recorded checksum this test is skipped; with one, a changed backup is refused
    // before anything is replayed on it.
    if (span.BackupChecksum && FileChecksumOf(path) != span.BackupChecksum) {
        M.Error(ErrorHeading, "la sauvegarde", backup.FileName,
                "n'est plus celle que sa ligne du journal decrit",
                "(somme differente) : elle a ete changee depuis");
        return false;
    }
    // Lives until ToMoment returns, so that Install can still copy the file and each return
    // removes it.
    TScratchLedger scratch;
    if (!ReadsAsLedger(path) || !CopyFile(path, scratch.Path())) {
        return false;
    }
    std::vector<std::string> replayed;
    size_t unchecked = 0;
    // The moment the ledger rebuilt stands at: the backup's, then each change's made again.
    std::string reached = span.BackupStamp;
    std::string broken;
    {
        TKestruneConsole console;
        // The store lives in this block only, so it is gone before Install copies the scratch
        // file.
        TServerParts parts(scratch.Path(), console, [] {});
        // In the store's own layout, as every file the server wrote since: their checksums compare.
        if (!parts.PaiementsXMLDBMgr.Save()) {
            return false;
        }
        TJournalReplay replay(parts);
        // An empty text means no objection, for a line without a checkpoint as for one that holds;
        // broken follows the same convention.
        const auto checkpoint = [&](unsigned long long Line) {
            const auto found = span.Checkpoints.find(Line);
            return found == span.Checkpoints.end()
                       ? std::string()
                       : replay.CheckBackup("la ligne " + std::to_string(Line), found->second);
        };
        // The starting state is checked before the first change, so a backup that already
        // disagrees replays nothing.
        broken = checkpoint(span.HeldLine);
        for (const TJournalEntry& change : span.Changes) {
            if (!broken.empty()) {
                break;
            }
            broken = replay.Replay(change);
            if (broken.empty() && change.Numero) {
                broken = checkpoint(*change.Numero);
            }
            if (!broken.empty()) {
                break;
            }
            // Counts a change that carries neither a checksum nor a number. Like reached and
            // replayed, it moves only once the change and its checkpoint held: if the third of
            // three changes fails, replayed holds two and reached is the second's stamp.
            unchecked += change.Somme || change.Numero ? 0 : 1;
            reached = change.Stamp;
            TJournalEntry shown = change;
            shown.Entier.clear();
            replayed.push_back(FormatJournalLine(shown));
        }
        // The span's own break counts only after its changes all passed, since one found by the
        // replay comes earlier.
        if (broken.empty()) {
            broken = span.Break;
        }
    }
    if (!broken.empty() && !Options.UpToBreak) {
        M.Error(ErrorHeading, "le journal ne se verifie pas jusqu'au", asked, ":", broken);
        return false;
    }
    const std::string moment = broken.empty() ? asked : reached;
    const std::string what = "etat du " + moment + " : " + backup.FileName + " et " +
                             std::to_string(replayed.size()) + " changement(s) du journal";
    if (!Install(scratch.Path(), what)) {
        return false;
    }
    fOutput.WriteLine("sauvegarde : " + backup.FileName + " du " + DateTimeToStr(backup.Taken));
    if (Options.Summary) {
        fOutput.WriteLine("changements rejoues : " + std::to_string(replayed.size()));
    } else {
        std::for_each(replayed.begin(), replayed.end(), fOutput.WriteLine);
    }
    if (unchecked > 0) {
        fOutput.WriteLine(
            std::to_string(unchecked) +
            " ligne(s) ecrite(s) avant les sommes de controle : rejouee(s) sans verification du "
            "registre");
    }
    if (!broken.empty()) {
        fOutput.WriteLine("le journal ne se verifie plus : " + broken);
        fOutput.WriteLine("registre restaure au dernier moment verifie : " + reached);
    }
    // True also after a break accepted with UpToBreak; the two lines written above tell that case
    // apart.
    return true;
}

bool TLedgerRestore::Install(const std::string& Source, const std::string& What) {
    const std::string ledger = TKestrune_Form::LedgerFileName;
    // A ledger lost or removed has nothing to keep.
    std::string avant = "sans registre";
    if (std::filesystem::exists(ledger)) {
        const std::string kept = fBackups.Take();
        avant = "registre garde dans " + kept;
        // Wait must succeed before the copy below, or the ledger would be replaced without knowing
        // that its old state was kept.
        if (kept.empty() || !fBackups.Wait()) {
            M.Error(ErrorHeading, "le registre actuel n'a pas pu etre sauvegarde : il est laisse tel quel");
            return false;
        }
    }
    if (!CopyFile(Source, RealPath(ledger))) {
        return false;
    }
    // The checksum is computed after the copy, so it is the restored ledger's and not the previous
    // one's.
    TJournalEntry line{.Sender = Sender,
                       .Command = JournalCommand,
                       .Avant = avant,
                       .Apres = "restaure",
                       .Somme = FileChecksumOf(ledger)};
    SetJournalMessage(line, What);
    // The ledger is already replaced here, so a failed journal line is reported but the result
    // stays true.
    if (!fJournal.Append(line)) {
        M.Error(ErrorHeading, "registre restaure, mais", fJournal.LastFailure());
    }
    // A restore to a later moment starts from this backup rather than across the restore. Its failure
    // is an error in the trace; the ledger is restored all the same.
    fBackups.Take();
    fBackups.Wait();
    return true;
}
