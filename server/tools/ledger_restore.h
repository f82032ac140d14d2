#pragma once
// `--tool restaurer`: puts a backup back as the ledger, or brings the ledger back as it stood at a
// moment (the newest backup taken at or before it, then the journal's changes after that backup up
// to the moment, made again, each checked against the checksum its line carries). The caller holds the
// ledger's lock: no server runs on it. Before the ledger is replaced (atomically) it is itself kept as a
// backup, and the restore then writes its line in the journal and takes a backup of the ledger restored, so
// that a later restore to a moment after this one starts from there. Anything that fails or does not check
// leaves the ledger as it was, with the reason as an error.
#include <string>

#include "lformat_unit.h"
#include "tool_output.h"

class TJournalFile;
class TLedgerBackups;

class TLedgerRestore {
public:
    static constexpr const char* JournalCommand = "restaurer";
    static constexpr const char* Sender = "outil";

    TLedgerRestore(TJournalFile& Journal, TLedgerBackups& Backups, TToolOutput Output);

    // Backup: a file name of Data/Sauvegardes/ (as `sauvegardes` lists them), or a path. False when
    // the ledger was left as it was.
    bool FromBackup(const std::string& Backup);
    struct TMomentOptions {
        // Prints only the count of the changes made again, not each of them.
        bool Summary = false;
        // A journal whose checks fail brings the ledger back to the last moment they held, which the
        // output names, instead of leaving it as it was.
        bool UpToBreak = false;
    };
    // Prints the backup used and each change made again, and says when lines were made again
    // without checks (written before lines carried them).
    bool ToMoment(TMilliseconds Moment, TMomentOptions Options);

private:
    // The newest backup that holds nothing after Moment, with the changes that follow it; or why the
    // journal cannot tell them.
    struct TStart;
    TStart StartFor(TMilliseconds Moment) const;
    // Replaces the ledger by the file Source, once the ledger is kept; then the journal line saying
    // what was restored, and a backup of the new ledger.
    bool Install(const std::string& Source, const std::string& What);

    TJournalFile& fJournal;
    TLedgerBackups& fBackups;
    TToolOutput fOutput;
};
