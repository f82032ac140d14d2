#pragma once
// One line of the journal of changes: when, from where, which command, what it named, the message
// and the state of what it changed before and after. The free texts are quoted with their line
// breaks, quotes and backslashes escaped, so that no message can end its line early and forge the
// next one, and every line reads back into the same fields. A message longer than the excerpt is
// kept whole in a last field, so that the change can be made again from its line; the lines written
// before that field existed read back without it.
#include <optional>
#include <string>

struct TJournalEntry {
    // "dd/mm/yyyy hh:nn:ss"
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

    bool operator==(const TJournalEntry&) const = default;

    // The message as the request carried it; nothing when the line holds only its first bytes (a
    // line written before the whole message was kept).
    std::optional<std::string> WholeMessage() const;
};

// The entry's message and its whole text, as a line keeps them.
void SetJournalMessage(TJournalEntry& Entry, const std::string& Message);

std::string FormatJournalLine(const TJournalEntry& Entry);
// A text between double quotes as the line writes it: no line break, quote or backslash of its own.
std::string QuotedJournalText(const std::string& Text);
// Nothing for a line the journal did not write.
std::optional<TJournalEntry> ParseJournalLine(const std::string& Line);
