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
#include "lini_manager_unit.h"
#include "lreal_path.h"
#include "ltrace_unit.h"

namespace {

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

} // namespace

TLedgerBackups::TLedgerBackups(std::string LedgerFileName, TJournalFile& Journal, std::string Sender)
    : fLedgerFileName(std::move(LedgerFileName)), fJournal(Journal), fSender(std::move(Sender)) {}

TLedgerBackups::~TLedgerBackups() {
    Wait();
}

std::string TLedgerBackups::Take() {
    Wait();
    const TDateTime now = Now();
    fLastDay = std::floor(now);
    std::error_code error;
    std::filesystem::create_directories(FolderName, error);
    if (error) {
        M.Error("TLedgerBackups.Take: dossier", FolderName, "impossible a creer :", error.message());
        return "";
    }
    const int ledger = ::open(RealPath(fLedgerFileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (ledger < 0) {
        M.Error("TLedgerBackups.Take: sauvegarde impossible,", fLedgerFileName, ":", std::strerror(errno));
        return "";
    }
    const std::string name = NewName(now);
    // Written before any change that follows the file as it is now: the lines after it are exactly
    // what the backup lacks.
    TJournalEntry line{
        .Stamp = DateTimeToStr(now), .Sender = fSender, .Command = JournalCommand, .Message = name};
    fJournal.Append(FormatJournalLine(line));
    const TDateTime oldest = fKeptDays > 0 ? now - fKeptDays : 0;
    fCopy = std::async(std::launch::async, [this, ledger, name, oldest, kept = fKept] {
        TCopyOutcome outcome;
        if (CopyFileAtomically(ledger, std::string(FolderName) + "/" + name, outcome.Failure) && oldest > 0) {
            outcome.Warnings = Prune(FolderName, oldest, name, kept);
        }
        ::close(ledger);
        // Told on the event loop, so that the trace hears of a failure at once.
        QMetaObject::invokeMethod(
            &fContext, [this] { ReportWhenDone(); }, Qt::QueuedConnection);
        return outcome;
    });
    return name;
}

void TLedgerBackups::Keep(const std::string& Path) {
    fKept.push_back(ComparablePath(Path));
}

void TLedgerBackups::TakeOncePerDay() {
    if (fLastDay != std::floor(Now())) {
        Take();
    }
}

bool TLedgerBackups::Wait() {
    if (!fCopy.valid()) {
        return true;
    }
    const TCopyOutcome outcome = fCopy.get();
    Report(outcome);
    return outcome.Failure.empty();
}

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
    if (!Outcome.Failure.empty()) {
        M.Error("TLedgerBackups: sauvegarde du registre non ecrite :", Outcome.Failure);
    }
    for (const std::string& warning : Outcome.Warnings) {
        M.Warning("TLedgerBackups:", warning);
    }
}

int KeptBackupDays(const TIniManager& Settings) {
    const std::string text = Settings.Get(TLedgerBackups::SettingsSection, TLedgerBackups::KeptDaysKey);
    int days = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), days);
    if (!text.empty() && (error != std::errc() || end != text.data() + text.size() || days < 0)) {
        M.Warning("Parametres.ini : [sauvegarde] " + std::string(TLedgerBackups::KeptDaysKey) + "=" + text,
                  "n'est pas un nombre de jours : toutes les sauvegardes sont gardees");
        return 0;
    }
    return days;
}
