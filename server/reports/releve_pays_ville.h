#pragma once
// The working document for collecting payments in one country: every indebted client of the
// country with its open invoices in euros and FCFA, a total per client and a grand total. Cameroon
// is listed in three parts: Douala, Yaoundé and the rest of the country.
#include <string>
#include <vector>

class TBequille;
class TClientBase;
class TDebts;
class TKestruneConsole;
class TXMLDBManager;

class TRelevePaysVille {
public:
    TRelevePaysVille(const TXMLDBManager& Store, const TDebts& Debts, const TClientBase& Clients,
                     TBequille& Bequille, TKestruneConsole& Console)
        : fStore(Store), fDebts(Debts), fClients(Clients), fBequille(Bequille), fConsole(Console) {}

    // APays: a country as the client base writes it, or "CAMEROUN-DOUALA", "CAMEROUN-YAOUNDE",
    // "CAMEROUN-EXTERIEUR". The statement as RTF text, also shown in the preview.
    std::string BuildRelevePaysVille(const std::string& APays);

private:
    // The codes of the clients of APays, in client code order.
    std::vector<std::string> SelectedClients(const std::string& APays) const;
    // Writes the client's block from the line after CurLine on; the line after its total is the new
    // CurLine. Answers the client's debt, or 0 with nothing written when it owes nothing.
    double WriteClient(const std::string& Code, int& CurLine);

    const TXMLDBManager& fStore;
    const TDebts& fDebts;
    const TClientBase& fClients;
    TBequille& fBequille;
    TKestruneConsole& fConsole;
};
