#pragma once
// The debts by age: for every client of the client base that owes something, one line per open
// invoice ("due" or "partiel"): client, invoice, date, what is still due as the statements write it.
// Client by client in code order, each client's invoices in ledger order.
#include <string>

#include "tool_output.h"

class TDebtSnapshot;
class TDebts;
class TListOfPairOfStrings;
class TXMLDBManager;

class TDettesAnciennete {
public:
    TDettesAnciennete(const TXMLDBManager& Store, const TDebts& Debts,
                      const TListOfPairOfStrings& ClientsData, TToolOutput Output);

    void Run();

private:
    void WriteOpenFactures(const std::string& C, const TDebtSnapshot& Debts);

    const TXMLDBManager& fStore;
    const TDebts& fDebts;
    const TListOfPairOfStrings& fClientsData;
    TToolOutput fOutput;
};
