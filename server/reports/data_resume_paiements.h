#pragma once
// The data of an e-mail giving one client the detail of its account: every invoice with its
// payments, what is left on each partly paid one, and the total still due.
#include <string>

class TClientBase;
class TDebts;
class TRelanceSettings;
class TXMLDBManager;

class TDataResumePaiements {
public:
    TDataResumePaiements(const TXMLDBManager& Store, const TDebts& Debts, const TClientBase& Clients,
                         const TRelanceSettings& Settings)
        : fStore(Store), fDebts(Debts), fClients(Clients), fSettings(Settings) {}

    // mail;"Relevé des paiements " company;N;N body lines followed by ";". Empty, with an error, for
    // a client the client base does not know.
    std::string BuildDataResumePaiements(const std::string& AClient);

private:
    const TXMLDBManager& fStore;
    const TDebts& fDebts;
    const TClientBase& fClients;
    const TRelanceSettings& fSettings;
};
