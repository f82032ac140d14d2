#pragma once
// The lines of the journal of changes about one invoice, one client or both (a line must then be
// about both), oldest first; every line when asked about neither. A line is about a client when
// the client it recorded is that one: the journal names the holder of the invoice a change
// touched when the change was made, so a payment is found under its client too, and later changes
// of the ledger (the invoice gone, or held by another client) do not move old lines. The lines of a
// restore, or of a ledger found changed from outside, are about every invoice and every client.
#include <string>

#include "tool_output.h"

class TJournalFile;
struct TJournalEntry;

bool JournalEntryConcerns(const TJournalEntry& Entry, const std::string& Facture, const std::string& Client);

class TJournalListing {
public:
    // Facture, Client: empty when not asked for.
    TJournalListing(const TJournalFile& File, std::string Facture, std::string Client, TToolOutput Output);

    void Run();

private:
    const TJournalFile& fFile;
    std::string fFacture;
    std::string fClient;
    TToolOutput fOutput;
};
