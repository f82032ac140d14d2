/*
 * Copies the ledger to a dated file on a background thread and records each finished copy in the
 * journal. Take prepares the copy on the caller's thread: it opens the ledger, picks the name and
 * notes the journal's last line. The thread copies, checksums and prunes, then hands a
 * TCopyOutcome back through fCopy. Wait, called directly or by ReportWhenDone from the event loop,
 * empties that future and gives the outcome to Report, which writes the journal line or clears the
 * day so that the backup is tried again.
 */
#include "ledger_backups.h"

#include <QMetaObject>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "backup_names.h"
#include "journal/journal_file.h"
#include "journal/journal_line.h"
#include "latomic_file.h"
#include "lfile_checksum.h"
#include "lini_manager_unit.h"
#include "lreal_path.h"
#include "ltrace_unit.h"
#include "lxmldbmanager_unit.h"

namespace {

// Keep and Prune both compare paths in this form, so that a file reached by a relative path or
// through a link is still recognised. A path that cannot be resolved gives an empty string.
std::string ComparablePath(const std::filesystem::path& Path) {
    std::error_code ignored;
    return std::filesystem::weakly_canonical(Path, ignored).string();
}

// Removes the backups taken before Oldest, but never Newest nor one of Kept. Answers what could not
// be removed.
std::vector<std::string> Prune(const std::string& Folder, TDateTime Oldest, const std::string& Newest,
                               const std::vector<std::string>& Kept) {
    std::vector<std::string> failures;
    for (const TBackupName& backup : ListBackups(Folder)) {
        const std::filesystem::path path = std::filesystem::path(Folder) / backup.FileName;
        if (backup.Taken >= Oldest || backup.FileName == Newest ||
            std::find(Kept.begin(), Kept.end(), ComparablePath(path)) != Kept.end()) {
            continue;
        }
        std::error_code error;
        std::filesystem::remove(path, error);
        if (error) {
            failures.push_back("suppression impossible de l'ancienne sauvegarde " + backup.FileName + " : " +
                               error.message());
        }
    }
    return failures;
}

// A backup's line names the last line of the journal whose ledger it holds.
const std::string LastLineHeldPrefix = "apres la ligne ";

} // namespace

TLedgerBackups::TLedgerBackups(std::string LedgerFileName, TJournalFile& Journal, std::string Sender)
    : fLedgerFileName(std::move(LedgerFileName)), fJournal(Journal), fSender(std::move(Sender)) {}

// The copy's thread uses fContext, so it must be over before the members are destroyed. The
// journal must still exist here too, since Wait may append to it.
TLedgerBackups::~TLedgerBackups() {
    Wait();
}

// The wait comes first so that the previous backup's line is in the journal before LastNumber is
// read, and so that a failure it reports clears fLastDay before this call sets it, not after.
std::string TLedgerBackups::Take() {
    Wait();
    const TDateTime now = Now();
    fLastDay = std::floor(now);
    std::error_code error;
    std::filesystem::create_directories(FolderName, error);
    if (error) {
        M.Error("TLedgerBackups.Take: dossier", FolderName, "impossible a creer :", error.message());
        fLastDay.reset();
        return "";
    }
    // Opened before returning: the descriptor stays on this very file even if a later save renames
    // another over its name.
    const int ledger = ::open(RealPath(fLedgerFileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (ledger < 0) {
        M.Error("TLedgerBackups.Take: sauvegarde impossible,", fLedgerFileName, ":", std::strerror(errno));
        fLastDay.reset();
        return "";
    }
    const std::string name = NewName(now);
    TCopyOutcome asked{.Name = name, .Asked = MillisecondsOf(now), .LastLine = fJournal.LastNumber()};
    // With 30 days kept and now at 45000.75, backups taken before 44970.75 go: the time of day
    // counts. 0 turns pruning off.
    const TDateTime oldest = fKeptDays > 0 ? now - fKeptDays : 0;
    fCopy = std::async(std::launch::async,
                       [this, ledger, oldest, kept = fKept, outcome = std::move(asked)]() mutable {
                           const std::string path = std::string(FolderName) + "/" + outcome.Name;
                           if (CopyFileAtomically(ledger, path, outcome.Failure)) {
                               // Read back from the disk: the line's checksum is that of the backup as it
                               // lies there.
                               const std::optional<uint64_t> checksum = FileChecksumOf(path);
                               // A copy that cannot be read back is a failed backup: it gets no
                               // line, and the older ones are not pruned.
                               outcome.Failure = checksum ? "" : path + " : relecture impossible";
                               outcome.Checksum = checksum.value_or(0);
                           }
                           if (outcome.Failure.empty() && oldest > 0) {
                               outcome.Warnings = Prune(FolderName, oldest, outcome.Name, kept);
                           }
                           ::close(ledger);
                           // Told on the event loop, so that the journal and the trace hear of it at once.
                           QMetaObject::invokeMethod(
                               &fContext, [this] { ReportWhenDone(); }, Qt::QueuedConnection);
                           return outcome;
                       });
    return name;
}

void TLedgerBackups::Keep(const std::string& Path) {
    fKept.push_back(ComparablePath(Path));
}

// An unset fLastDay differs from any day, so a backup is due when none was taken yet or the last
// one failed.
void TLedgerBackups::TakeOncePerDay(const TXMLDBManager& Store) {
    if (fLastDay != std::floor(Now()) && Store.IsFileAsWritten()) {
        Take();
    }
}

// An outcome is reported once: get empties the future, so a further Wait answers true, even after
// a failure.
bool TLedgerBackups::Wait() {
    if (!fCopy.valid()) {
        return true;
    }
    const TCopyOutcome outcome = fCopy.get();
    Report(outcome);
    return outcome.Failure.empty();
}

// "apres la ligne 120" gives 120; the prefix alone, or "apres la ligne 12a", gives nothing.
std::optional<unsigned long long> TLedgerBackups::LastLineHeld(const std::string& Avant) {
    const std::string prefix = LastLineHeldPrefix;
    if (!Avant.starts_with(prefix) || Avant.size() == prefix.size() ||
        Avant.find_first_not_of("0123456789", prefix.size()) != std::string::npos) {
        return std::nullopt;
    }
    return std::stoull(Avant.substr(prefix.size()));
}

// If Wait has already taken the outcome, the future is invalid and nothing is done. The zero
// timeout only asks, so the event loop is not held up.
void TLedgerBackups::ReportWhenDone() {
    // A later copy may have started since this one told its end: that one will tell its own.
    if (fCopy.valid() && fCopy.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        Wait();
    }
}

std::string TLedgerBackups::NewName(TDateTime Taken) {
    // Several backups within one second each get a name of their own. The previous copy is over.
    int rank = 1;
    std::string name = BackupFileName(Taken, rank);
    while (std::filesystem::exists(std::string(FolderName) + "/" + name)) {
        name = BackupFileName(Taken, ++rank);
    }
    return name;
}

void TLedgerBackups::Report(const TCopyOutcome& Outcome) {
    for (const std::string& warning : Outcome.Warnings) {
        M.Warning("TLedgerBackups:", warning);
    }
    if (!Outcome.Failure.empty()) {
        M.Error("TLedgerBackups: sauvegarde du registre non ecrite :", Outcome.Failure);
        // Today's backup is still to be taken: the next save tries again.
        fLastDay.reset();
        return;
    }
    TJournalEntry line{.Stamp = MillisecondsToStr(Outcome.Asked),
                       .Sender = fSender,
                       .Command = JournalCommand,
                       .Message = Outcome.Name,
                       .Avant = LastLineHeldPrefix + std::to_string(Outcome.LastLine),
                       .Somme = Outcome.Checksum};
    // Without its line the backup still counts for the day: fLastDay is kept.
    if (!fJournal.Append(line)) {
        M.Warning("TLedgerBackups: la sauvegarde", Outcome.Name, "n'a pas sa ligne :", fJournal.LastFailure(),
                  "; une restauration ne partira pas d'elle");
    }
}

int KeptBackupDays(const TIniManager& Settings) {
    const std::string text = Settings.Get(TLedgerBackups::SettingsSection, TLedgerBackups::KeptDaysKey);
    int days = 0;
    // The whole text must be a number: "30" gives 30, while "30j", "-1" or a number too large for
    // an int give the warning and 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), days);
    if (!text.empty() && (error != std::errc() || end != text.data() + text.size() || days < 0)) {
        M.Warning("Parametres.ini : [sauvegarde] " + std::string(TLedgerBackups::KeptDaysKey) + "=" + text,
                  "n'est pas un nombre de jours : toutes les sauvegardes sont gardees");
        return 0;
    }
    return days;
}
