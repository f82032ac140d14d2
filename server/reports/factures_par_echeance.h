#pragma once
// Every open invoice with its due date and what is left to pay, for the workstation to sort.
#include <string>

class TDebts;
class TKestruneConsole;
class TXMLDBManager;

class TFacturesParEcheance {
public:
    TFacturesParEcheance(const TXMLDBManager& Store, const TDebts& Debts, TKestruneConsole& Console)
        : fStore(Store), fDebts(Debts), fConsole(Console) {}

    // due date;company;invoice;amount;client per invoice, every "due" invoice in ledger order, then
    // every "partiel" one. An invoice whose date cannot be read has no due date: it is left out, and
    // one warning per request names all such invoices.
    std::string BuildFacturesParEcheance();

private:
    // Appends the invoices of one status to Result; the codes of those left out go to Unreadable.
    void AppendFactures(const std::string& Status, std::string& Result, std::string& Unreadable);

    const TXMLDBManager& fStore;
    const TDebts& fDebts;
    TKestruneConsole& fConsole;
};
