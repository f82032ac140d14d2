#pragma once
// One line of the journal of changes: when, from where, which command, what it named, the message
// and the state of what it changed before and after. The free texts are quoted with their line
// breaks, quotes and backslashes escaped, so that no message can end its line early and forge the
// next one, and every line reads back into the same fields.
#include <optional>
#include <string>

struct TJournalEntry {
    // "dd/mm/yyyy hh:nn:ss"
    std::string Stamp;
    // "address:port" of a workstation, or who ran a tool.
    std::string Sender;
    std::string Command;
    // The invoice and the client the change concerns; either may be empty.
    std::string Facture;
    std::string Client;
    std::string Message;
    std::string Avant;
    std::string Apres;

    bool operator==(const TJournalEntry&) const = default;
};

std::string FormatJournalLine(const TJournalEntry& Entry);
// Nothing for a line the journal did not write.
std::optional<TJournalEntry> ParseJournalLine(const std::string& Line);
