#pragma once
// The situation of every indebted client: its code, then each of its open invoices, for the
// workstation to lay out.
#include <string>

class TDebts;
class TKestruneConsole;
class TXMLDBManager;

class TSituations {
public:
    TSituations(const TXMLDBManager& Store, const TDebts& Debts, TKestruneConsole& Console)
        : fStore(Store), fDebts(Debts), fConsole(Console) {}

    // One flat field list in ledger order: a client code, then code;date;amount;status per open
    // invoice, a "partiel" invoice adding what is left to pay. Clients owing nothing are left out.
    // Dates and amounts are copied as stored, readable or not.
    std::string BuildSituations();

private:
    const TXMLDBManager& fStore;
    const TDebts& fDebts;
    TKestruneConsole& fConsole;
};
