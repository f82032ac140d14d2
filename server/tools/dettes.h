#pragma once
// `dettes`: every client of the client base that has invoices in the ledger, in code order, with
// what it owes, its payment score, and how long it takes to pay: the average days from invoice to
// full payment over its paid invoices (weighted by amount) and how many of them were paid late.
#include <string>
#include <vector>

#include "tool_output.h"

class TClientBase;
class TDebts;
class TXMLDBManager;

class TDettes {
public:
    TDettes(const TXMLDBManager& Store, const TDebts& Debts, const TClientBase& Clients, TToolOutput Output);

    // The table's rows, the header first.
    std::vector<std::vector<std::string>> Table();
    // The table as aligned lines, or as CSV.
    void Run(bool Csv);

private:
    const TXMLDBManager& fStore;
    const TDebts& fDebts;
    const TClientBase& fClients;
    TToolOutput fOutput;
};
