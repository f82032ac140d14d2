#pragma once
// The statement of a client's open invoices ("RELEVE DE FACTURES"), addressed to the client and
// signed by the accounting department, with the total in euros, in FCFA for the FCFA countries,
// and in words.
#include <optional>
#include <string>

#include "rich_document.h"

class TBequille;
class TClientBase;
class TDebts;
class TKestruneConsole;
class TXMLDBManager;

class TReleveClient {
public:
    TReleveClient(const TXMLDBManager& Store, const TDebts& Debts, const TClientBase& Clients,
                  TBequille& Bequille, TKestruneConsole& Console)
        : fStore(Store), fDebts(Debts), fClients(Clients), fBequille(Bequille), fConsole(Console) {}

    // The statement as RTF text, also shown in the preview and logged; empty, with an error, for a
    // client the client base does not know.
    std::string BuildReleveClient(const std::string& AClientNum);
    // The same statement as a document, leaving the preview and the log alone: what a PDF of it is
    // drawn from. None, with the same error, for a client the client base does not know.
    std::optional<TRichDocument> ReleveClientDocument(const std::string& AClientNum);

private:
    // Composes the statement in the bequille; false, with an error, for a client the client base
    // does not know.
    bool ComposeReleveClient(const std::string& AClientNum);

    const TXMLDBManager& fStore;
    const TDebts& fDebts;
    const TClientBase& fClients;
    TBequille& fBequille;
    TKestruneConsole& fConsole;
};
