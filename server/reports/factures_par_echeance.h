#pragma once
// Every open invoice with its due date and what is left to pay, for the workstation to sort.
#include <functional>
#include <string>

#include "lmoney.h"

class TDebtSnapshot;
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
    // What a line shows of an invoice besides its date.
    struct TAmounts {
        TMoney Montant;
        TMoney Reste;
        std::string Societe;
    };
    // Appends the invoices of one status to Result; the codes of those left out go to Unreadable.
    void AppendFactures(const std::string& Status, const TDebtSnapshot& Debts, std::string& Result,
                        std::string& Unreadable);
    // Appends one invoice's line, or its code to Unreadable when its date does not read; its amounts
    // and company are read only for a line.
    void AppendFacture(const std::string& Status, const std::string& Code, const std::string& Client,
                       const std::string& Date, const std::function<TAmounts()>& Amounts, std::string& Result,
                       std::string& Unreadable);

    // The last company reduced and its reduced name: a client's invoices follow one another, and
    // mostly name the same company.
    std::string fSociete;
    std::string fReducedSociete;

    const TXMLDBManager& fStore;
    const TDebts& fDebts;
    TKestruneConsole& fConsole;
};
