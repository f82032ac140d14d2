#pragma once
// What the dunning runs and the days to pay read of one client: its debt, and each invoice with its
// date, amount, what is left due and its payments with their dates.
#include <optional>
#include <string>
#include <vector>

#include "lformat_unit.h"
#include "lmoney.h"

class TDebtSnapshot;
class TXMLDBManager;

// The amounts of the dunning runs and the days to pay, exact as the ledger's debts give them.
using TMontant = TMoney;

struct TPaiementFacts {
    // None for a date that does not read.
    std::optional<TDateTime> Date = std::nullopt;
    TMontant Montant = {};
};

struct TFactureFacts {
    std::string Code;
    std::string Status;
    // As stored, and read; none for a date that does not read.
    std::string DateText;
    std::optional<TDateTime> Date = std::nullopt;
    TMontant Montant = {};
    TMontant Reste = {};
    std::vector<TPaiementFacts> Paiements = {};
};

struct TClientAccount {
    std::string Code;
    // As DetteClient serves it.
    TMontant Dette = {};
    // In ledger order.
    std::vector<TFactureFacts> Factures = {};
};

// The client's account as the ledger holds it now; the debts come from Debts (one walk for a run).
TClientAccount ReadClientAccount(const TXMLDBManager& Store, const TDebtSnapshot& Debts,
                                 const std::string& ClientCode);

// The sum of Amounts.
TMontant SumOf(const std::vector<TMontant>& Amounts);
