#pragma once
// The client base received from the clients server, and the client grid derived from it and from
// the ledger: one row per client with invoices, "code;reduced name;debt;city;country".
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lcommunicator_framing.h"
#include "lmoney.h"
#include "ltypes_unit.h"

class TDebtSnapshot;
class TDebts;
class TKestruneConsole;
class TXMLDBManager;

class TClientBase {
public:
    // RequestClientBase asks the clients server for the base again; its answer comes back later
    // through onReceiveClients.
    TClientBase(TXMLDBManager& Store, TDebts& Debts, TKestruneConsole& Console,
                std::function<void()> RequestClientBase);

    void onReceiveClients(const std::string& TheID, const std::string& TheMsg);
    void StoreClientsDatas(const std::string& TheDatas);
    void FirstBuildGrilleClients();
    std::string BuildGrilleClients() const;
    std::string UpdateClientGrid(const std::string& AClient);
    // The client's row of the grid as kept, which every change follows; empty when it has none.
    // Changes nothing, so it may be read beside a long request.
    std::string GrilleClientRow(const std::string& AClient) const;
    static int ComparePairsCodeSociete(const TPairOfStrings& Item1, const TPairOfStrings& Item2);

    // Client code -> "company;address or contact;city;country;telephone 1;telephone 2;e-mail".
    const TListOfPairOfStrings& ClientsData() const { return *fClientsData; }
    // Kept sorted, case-insensitively on the whole row.
    const std::vector<std::string>& GrilleClients() const { return fGrilleClients; }
    // Client code -> score, computed when the base arrives, and again for a client whose grid row
    // is brought up to date after a change.
    const TListOfPairOfStrings& ScoresClients() const { return *fScoresClients; }

private:
    // The grid and the scores ask for every client's debt in turn: both read it from one walk.
    void BuildScoresClients(const TDebtSnapshot& Debts);
    std::string GridRow(const std::string& Code, const std::string& DataLine, TMoney Dette) const;
    void AddGridRow(const std::string& Row);

    TXMLDBManager& fStore;
    TDebts& fDebts;
    TKestruneConsole& fConsole;
    std::function<void()> fRequestClientBase;
    std::unique_ptr<TListOfPairOfStrings> fClientsData;
    std::vector<std::string> fGrilleClients;
    std::unique_ptr<TListOfPairOfStrings> fScoresClients;
};
