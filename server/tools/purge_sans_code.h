#pragma once
// The purge of records without code: every invoice number FA23000 to FA36000 and every client code
// 0000 to 0999 is looked up, and the invoice or client whose code child does not read back as its
// code (typically a record left without its code element) is deleted; then the ledger is saved. It
// takes a backup of the ledger first. It tries numbers rather than walking the document, so records outside
// those ranges are never examined. It lets pending events through after every number, so workstations are
// served (and see the ledger partly purged) while it runs. Once its save succeeded, every record it deleted
// gets its line in the journal of changes, under the name of whoever ran it, each invoice of a deleted client
// included; a purge whose save fails is undone and writes none.
#include <string>
#include <vector>

#include "tool_output.h"

class TLedgerBackups;
class TLedgerJournal;
class TXMLDBManager;

class TPurgeSansCode {
public:
    static constexpr int CONST_VERIF_FACT_FROM = 23000;
    static constexpr int CONST_VERIF_FACT_TO = 36000;
    static constexpr int ClientCodeCount = 1000;

    // The journal's sender of the lines of a purge run from the window, resp. as a command-line tool.
    static constexpr const char* OperatorSender = "operateur";
    static constexpr const char* ToolSender = "outil";
    static constexpr const char* JournalCommand = "purge-sans-code";

    TPurgeSansCode(TXMLDBManager& Store, TLedgerJournal& Journal, TLedgerBackups& Backups, std::string Sender,
                   TToolOutput Output);

    // Deletes again the record a line of the purge names: invoice Facture under each client of Client
    // (a ';'-list), or client Client when Facture is empty. False when there was nothing to delete.
    static bool ReplayRemoval(TXMLDBManager& Store, const std::string& Facture, const std::string& Client);

    // False when the ledger could not be saved at the end (the store has reported why and undone it).
    bool Run();

private:
    void Heading(const std::string& Title);
    // Moves the progress bar and lets pending events through before the next number.
    void Step(int Position);
    // Path's code child does not read Code.
    bool LacksCode(const std::string& Path, const std::string& Code) const;
    // Deletes Path, to be journalled as concerning Facture (empty for a client) and Client.
    void Remove(const std::string& Path, const std::string& Facture, const std::string& Client);

    // A record deleted, as its journal line names it.
    struct TRemoved {
        std::string Facture;
        std::string Client;
    };

    TXMLDBManager& fStore;
    TLedgerJournal& fJournal;
    TLedgerBackups& fBackups;
    std::string fSender;
    TToolOutput fOutput;
    std::vector<TRemoved> fRemoved;
};
