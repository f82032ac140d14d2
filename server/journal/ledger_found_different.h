#pragma once
// At start-up, the ledger file against the journal's account of it: the checksum of the file the last
// line left. A file found different (a crash between a save and its line, or an edit from outside)
// is said in the trace and gets a line of its own, carrying the checksum of the file found, so that
// the journal describes the file again; the start-up backup that follows is the starting point of
// any restore to a later moment. A journal whose last lines carry no checksum (written before lines
// had one) says nothing of the file, and nothing is compared.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TJournalFile;

// The journal's command of the line saying the file was found different.
inline constexpr const char* FoundDifferentCommand = "registre-different";

// The checksum of the ledger file the journal's lines say the last of them left; none when they do
// not say.
std::optional<uint64_t> ChecksumTheJournalDescribes(const std::vector<std::string>& Lines);

// Compares; writes the line, by Sender, and warns when the file is not the one described. False then.
bool CheckLedgerAgainstJournal(const std::string& LedgerFileName, TJournalFile& Journal,
                               const std::string& Sender);
