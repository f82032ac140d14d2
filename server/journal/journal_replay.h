#pragma once
// The changes the journal holds after a backup, made again on the backup's ledger through the very
// operations the requests and the purge use, so that the ledger comes back as it stood at a moment.
// The journal must cover the whole span: the backup's own line must still be in it (not rotated
// away), every line up to the moment must read, the lines must follow one another without a number
// missing, and none may say that the ledger was restored or found changed from outside meanwhile.
// Each change must start from the state its line says it found and end in the state its line says
// it left, and the ledger it leaves must have the checksum its line carries, as must the ledger
// reached at each later backup. Lines written before they carried numbers and checksums are made
// again on their states alone. A line that does not read, once past the moment, is no concern.
#include <cstdint>
#include <map>
#include <optional>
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
    // Why the journal stops proving the ledger after Changes (a line missing, damaged, or a ledger
    // restored or found changed meanwhile); empty when it proves it up to the moment.
    std::string Break = "";
    // The backup was asked for after the moment, within the same second: an older one is needed.
    bool TooLate = false;
    // When the backup was asked for, as its line says; the checksum its line gives its file (none on
    // a line written before lines had one), and the last line whose ledger it holds (0 when unsaid).
    std::string BackupStamp = "";
    std::optional<uint64_t> BackupChecksum = std::nullopt;
    unsigned long long HeldLine = 0;
    // The checksums of the later backups met, by the number of the last line whose ledger each holds.
    std::map<unsigned long long, uint64_t> Checkpoints = {};
};

// The change lines after the line of backup BackupName, up to Moment included. Lines are the
// journal's, oldest first.
TJournalSpan ChangesAfterBackup(const std::vector<std::string>& Lines, const std::string& BackupName,
                                TDateTime BackupTaken, TMilliseconds Moment);

// How a refusal names a line: its time, its command and its message's first bytes.
std::string NamedLine(const TJournalEntry& Entry);

class TJournalReplay {
public:
    // Parts holds the backup's ledger, which each change made again is saved to, so that its checksum
    // is the file's; nothing is journaled.
    explicit TJournalReplay(TServerParts& Parts);

    // Makes the change of Entry again, then checks the file against the line's checksum; why it
    // could not, or nothing. On a refusal the ledger, in memory and on disk, is left as the last
    // change made again left it.
    std::string Replay(const TJournalEntry& Entry);
    // Checks the file against a backup's checksum; why it differs, or nothing.
    std::string CheckBackup(const std::string& BackupLine, uint64_t Checksum) const;

private:
    std::string ReplayCommand(const TJournalEntry& Entry);
    std::string SaveAndCheck(const TJournalEntry& Entry);

    TServerParts& fParts;
};
