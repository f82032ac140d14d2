#pragma once
// The data of a dunning e-mail to one client: its address, the subject, the letter asking for the
// open invoices to be paid, and the bank whose account details go with it. The letter's sentences
// follow the number of invoices and where the client is: which account to pay into, which local
// contact collects payments, whether money transfers are accepted.
#include <optional>
#include <string>
#include <vector>

class TClientBase;
class TDebts;
class TRelanceSettings;
class TXMLDBManager;

// The dunning e-mail's parts, as the reply and the prepared messages use them.
struct TRelanceLetter {
    std::string Mail;
    // "Relance " and the company.
    std::string Subject;
    std::vector<std::string> Body = {};
    // Where in Body the thanks sentence ends: what a later reminder adds goes there.
    size_t AfterThanks = 0;
    // The bank whose account details go with the letter; empty for none.
    std::string Banque;
};

class TDataRelanceClient {
public:
    TDataRelanceClient(const TXMLDBManager& Store, const TDebts& Debts, const TClientBase& Clients,
                       const TRelanceSettings& Settings)
        : fStore(Store), fDebts(Debts), fClients(Clients), fSettings(Settings) {}

    // mail;"Relance " company;N;N body lines;bank. Empty, with an error, for a client the client base
    // does not know, and with a warning for a client without an open invoice.
    std::string BuildDataRelanceClient(const std::string& AClient);
    // The same letter in its parts; none, with the same error or warning.
    std::optional<TRelanceLetter> RelanceLetter(const std::string& AClient) const;

private:
    const TXMLDBManager& fStore;
    const TDebts& fDebts;
    const TClientBase& fClients;
    const TRelanceSettings& fSettings;
};
