#pragma once
// The public note a workstation keeps on a client, stored in the ledger beside its invoices.
#include <string>

class TXMLDBManager;

class TClientNotes {
public:
    explicit TClientNotes(TXMLDBManager& Store) : fStore(Store) {}

    std::string GetNoteClient(const std::string& ClientCode) const;
    // An empty note removes it. "ok" when an existing note was replaced, else empty.
    std::string SetNoteClient(const std::string& ClientCode, const std::string& Note);

private:
    TXMLDBManager& fStore;
};
