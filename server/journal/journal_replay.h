#pragma once
// The changes the journal holds after a backup, made again on the backup's ledger through the very
// operations the requests and the purge use, so that the ledger comes back as it stood at a moment.
// The journal must cover the whole span: the backup's own line must still be in it (not rotated
// away), every line up to the moment must read, and each change must start from the state its line
// says it found (a line missing before it shows there) and end in the state its line says it left.
#include <string>
#include <vector>

#include "journal_line.h"
#include "lformat_unit.h"

class TServerParts;

// The changes to make again on a backup, or why the journal cannot tell them.
struct TJournalSpan {
    std::vector<TJournalEntry> Changes = {};
    // Empty when the journal covers the span.
    std::string Refusal = "";
};

// The change lines after the line of backup BackupName, up to Moment included. Lines are the
// journal's, oldest first.
TJournalSpan ChangesAfterBackup(const std::vector<std::string>& Lines, const std::string& BackupName,
                                TDateTime BackupTaken, TDateTime Moment);

class TJournalReplay {
public:
    // Parts holds the backup's ledger; nothing is journaled or saved.
    explicit TJournalReplay(TServerParts& Parts);

    // Makes the change of Entry again; why it could not, or nothing.
    std::string Replay(const TJournalEntry& Entry);

private:
    std::string ReplayCommand(const TJournalEntry& Entry);

    TServerParts& fParts;
};
