#pragma once
// The working document for collecting payments in one country: every indebted client of the
// country with its open invoices in euros and FCFA, a total per client and a grand total. Cameroon
// is listed in three parts: Douala, Yaoundé and the rest of the country.
#include <string>
#include <vector>

#include "lmoney.h"
#include "rich_document.h"

class TBequille;
class TClientBase;
class TDebtSnapshot;
class TDebts;
class TKestruneConsole;
class TXMLDBManager;

// Whether the client whose client base data line is ClientData is listed in APays's statement:
// its country is APays, or for a part of Cameroon, Cameroon with a city of that part.
bool ListedInRelevePaysVille(const std::string& APays, const std::string& ClientData);

// The statements a country is listed in, as APays names them: Cameroon in its three parts, any
// other country in one of its own name.
std::vector<std::string> RelevePaysVilleParts(const std::string& Pays);

class TRelevePaysVille {
public:
    TRelevePaysVille(const TXMLDBManager& Store, const TDebts& Debts, const TClientBase& Clients,
                     TBequille& Bequille, TKestruneConsole& Console)
        : fStore(Store), fDebts(Debts), fClients(Clients), fBequille(Bequille), fConsole(Console) {}

    // APays: a country as the client base writes it, or "CAMEROUN-DOUALA", "CAMEROUN-YAOUNDE",
    // "CAMEROUN-EXTERIEUR". The statement as RTF text, also shown in the preview.
    std::string BuildRelevePaysVille(const std::string& APays);
    // The same statement as a document, leaving the preview alone: what a PDF of it is drawn from.
    TRichDocument RelevePaysVilleDocument(const std::string& APays);

private:
    void ComposeRelevePaysVille(const std::string& APays);
    // The codes of the clients of APays, in client code order.
    std::vector<std::string> SelectedClients(const std::string& APays) const;
    // Writes the client's block from the line after CurLine on; the line after its total is the new
    // CurLine. Answers the client's debt, or 0 with nothing written when it owes nothing.
    TMoney WriteClient(const TDebtSnapshot& Debts, const std::string& Code, int& CurLine);

    const TXMLDBManager& fStore;
    const TDebts& fDebts;
    const TClientBase& fClients;
    TBequille& fBequille;
    TKestruneConsole& fConsole;
};
