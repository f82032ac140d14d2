#pragma once
// The dated backups of the ledger in Data/Sauvegardes/: taken when the server starts (the file it
// read), before the first save of each day and before every purge, and by the restore before it
// replaces the ledger. A backup is a file of its own, copied in the kernel on a short-lived thread
// from the ledger's file as it stood when the backup was asked for, so that a large ledger holds up
// no answer; a later save replaces the ledger's file by a rename and never reaches it. Each backup
// has its line in the journal of changes, written once its file is whole on disk: stamped when it
// was asked for, it names the last line the backup holds the ledger of ("apres la ligne N"), so that
// the changes it lacks are exactly the lines after that one, and it carries the backup's checksum, so
// that a replay arriving there checks itself against it. A backup that cannot be written is an error
// in the trace, never a stop, and has no line; the day's backup is then tried again at the next save.
// After each backup the older ones beyond the days kept are removed, the newest always kept, and
// those a restore works from (Keep).
#include <QObject>
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "lformat_unit.h"

class TIniManager;
class TJournalFile;
class TXMLDBManager;

class TLedgerBackups {
public:
    static constexpr const char* FolderName = "./Data/Sauvegardes";
    // The journal's command of a backup's line; its message is the backup's file name.
    static constexpr const char* JournalCommand = "sauvegarde";
    static constexpr const char* SettingsSection = "sauvegarde";
    static constexpr const char* KeptDaysKey = "Jours";

    // Sender names who takes the backups in their journal lines.
    TLedgerBackups(std::string LedgerFileName, TJournalFile& Journal, std::string Sender);
    // Waits for the copy under way.
    ~TLedgerBackups();
    TLedgerBackups(const TLedgerBackups&) = delete;
    TLedgerBackups& operator=(const TLedgerBackups&) = delete;

    // The backups of the last Days days are kept, and the newest whatever its age; 0 keeps them all.
    void SetKeptDays(int Days) { fKeptDays = Days; }
    // The backup at Path (a file of the backups' folder) is never removed by this object's pruning:
    // a restore must still find the backup it restores once the ledger it replaces is kept, and a
    // later restore to the same moment the backup it started from.
    void Keep(const std::string& Path);
    // Starts the backup of the ledger's file as it stands now; its name, or nothing (and an error in
    // the trace) when it cannot start. Its copy's failure is reported when the copy ends.
    std::string Take();
    // Before each save of the ledger: takes one unless one was taken today. A file changed from
    // outside is not the ledger the server holds: the day's backup then waits for a save that wrote
    // the server's ledger back.
    void TakeOncePerDay(const TXMLDBManager& Store);
    // Waits for the copy under way, if any, then writes its line or reports its failure; false when
    // it failed.
    bool Wait();
    // The last line a backup's line says it holds the ledger of; none for a line written before
    // backups named it.
    static std::optional<unsigned long long> LastLineHeld(const std::string& Avant);

private:
    struct TCopyOutcome {
        std::string Name;
        // When it was asked for, and the last line of the journal then.
        TMilliseconds Asked = 0;
        unsigned long long LastLine = 0;
        std::string Failure = "";
        uint64_t Checksum = 0;
        std::vector<std::string> Warnings = {};
    };
    // Called once the previous copy is over.
    std::string NewName(TDateTime Taken);
    void ReportWhenDone();
    void Report(const TCopyOutcome& Outcome);

    std::string fLedgerFileName;
    TJournalFile& fJournal;
    std::string fSender;
    int fKeptDays = 0;
    // Their paths, made absolute with their links followed.
    std::vector<std::string> fKept;
    std::optional<TDateTime> fLastDay;
    std::future<TCopyOutcome> fCopy;
    // Where the end of a copy is told, on the event loop; gone with the object, and what it was told
    // with it.
    QObject fContext;
};

// The days of backups kept, from section [sauvegarde] of the settings: 0 (every backup kept) when the
// key is absent, and, with a warning, when it is not a number of days.
int KeptBackupDays(const TIniManager& Settings);
