#pragma once
// One line of the journal of changes: when, from where, which command, what it named, the message
// and the state of what it changed before and after. The free texts are quoted with their line
// breaks, quotes and backslashes escaped, so that no message can end its line early and forge the
// next one, and every line reads back into the same fields. A message longer than the excerpt is
// kept whole in a further field, so that the change can be made again from its line; the lines written
// before that field existed read back without it. Each line then ends with its number in the journal
// and the checksum of the ledger file as the line left it, so that a replay proves every step; the
// lines written before they were numbered read back without them.
#include <cstdint>
#include <optional>
#include <string>

#include "lformat_unit.h"

struct TJournalEntry {
    // "dd/mm/yyyy hh:nn:ss.zzz"; "dd/mm/yyyy hh:nn:ss" on a line written before the milliseconds.
    std::string Stamp = "";
    // "address:port" of a workstation, or who ran a tool.
    std::string Sender = "";
    std::string Command = "";
    // The invoice and the client the change concerns; either may be empty.
    std::string Facture = "";
    std::string Client = "";
    // The message's first bytes, as the request log quotes it.
    std::string Message = "";
    std::string Avant = "";
    std::string Apres = "";
    // The whole message when Message is only its first bytes; empty otherwise.
    std::string Entier = "";
    // The line's place in the journal, counted from 1 across rotations; none on a line written before
    // lines were numbered.
    std::optional<unsigned long long> Numero = std::nullopt;
    // The checksum of the ledger file as the line left it; none on such an old line, or on a line
    // whose change the next line completes (the removals of one purge are saved at once).
    std::optional<uint64_t> Somme = std::nullopt;

    bool operator==(const TJournalEntry&) const = default;

    // The message as the request carried it; nothing when the line holds only its first bytes (a
    // line written before the whole message was kept).
    std::optional<std::string> WholeMessage() const;
    // When the line was written, to the millisecond (a line stamped to the second: its first one);
    // none for a stamp that does not read.
    std::optional<TMilliseconds> Moment() const;
};

// A checksum as a line writes it: 16 hexadecimal digits.
std::string ChecksumText(uint64_t Checksum);

// The entry's message and its whole text, as a line keeps them.
void SetJournalMessage(TJournalEntry& Entry, const std::string& Message);

std::string FormatJournalLine(const TJournalEntry& Entry);
// A text between double quotes as the line writes it: no line break, quote or backslash of its own.
std::string QuotedJournalText(const std::string& Text);
// Nothing for a line the journal did not write.
std::optional<TJournalEntry> ParseJournalLine(const std::string& Line);
// The moment a line names in its first two words, even when the rest of it does not read (a damaged
// line still tells whether it came after a moment); none when they do not read either.
std::optional<TMilliseconds> JournalLineMoment(const std::string& Line);
