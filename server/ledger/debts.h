#pragma once
// What clients owe, recomputed from the stored payments on every call: the ledger keeps no balance.
#include <cstdint>
#include <string>
#include <vector>

#include "lformat_unit.h"

class TXMLDBManager;

class TDebts {
public:
    explicit TDebts(TXMLDBManager& Store) : fStore(Store) {}

    // Invoice amount minus the payments that are numbers; exactly 0 within a thousandth.
    double ResteDuSurFacture(const std::string& AFactNum) const;
    // The sum of what is due on every invoice not marked "paye", truncated toward zero to the cent.
    double DetteClient(const std::string& ClientCode) const;
    // 100: an invoice not marked "paye" is more than 30 days old; 50: nothing that old but a positive
    // debt; 1: nothing owed.
    int32_t ScoreClientStrict(const std::string& AClientCode) const;
    static int32_t NormalizeScoreClientStrict(int32_t AScore) { return AScore; }

private:
    // The client's invoices whose status is not exactly "paye": the ones that count, in ledger order.
    std::vector<std::string> FacturesNonPayees(const std::string& ClientCode) const;

    TXMLDBManager& fStore;
};

// The rules a debt follows, for TDebts and for the one-walk snapshot alike.
// What is left due: exactly 0 within a thousandth; an overpayment stays negative.
double ResteOf(double Montant, double Paye);
// A client's debt as it is served: truncated toward zero to the cent.
double TruncatedToTheCent(double Dette);
// An invoice not marked "paye" counts as overdue strictly after 30 days.
bool IsOverdue(TDateTime Now, TDateTime FactureDate);
int32_t ScoreOf(double Dette, bool Overdue);

// A debt rounded to the whole euro, halves to the even neighbour, as the grid and DETTECLIENT show it.
std::string RoundedDebtText(double Debt);
