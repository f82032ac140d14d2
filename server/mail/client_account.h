#pragma once
// What the dunning runs and the days to pay read of one client: its debt, and each invoice with its
// date, amount, what is left due and its payments with their dates.
#include <optional>
#include <string>
#include <vector>

#include "lformat_unit.h"

class TDebtSnapshot;
class TXMLDBManager;

// The amounts of the dunning runs and the days to pay, as the ledger's debts give them: every amount
// they hold, add or compare has this type, so that it follows the ledger's own amounts.
using TMontant = double;

struct TPaiementFacts {
    // None for a date that does not read.
    std::optional<TDateTime> Date = std::nullopt;
    TMontant Montant = 0;
};

struct TFactureFacts {
    std::string Code;
    std::string Status;
    // As stored, and read; none for a date that does not read.
    std::string DateText;
    std::optional<TDateTime> Date = std::nullopt;
    TMontant Montant = 0;
    TMontant Reste = 0;
    std::vector<TPaiementFacts> Paiements = {};
};

struct TClientAccount {
    std::string Code;
    // As DetteClient serves it.
    TMontant Dette = 0;
    // In ledger order.
    std::vector<TFactureFacts> Factures = {};
};

// The client's account as the ledger holds it now; the debts come from Debts (one walk for a run).
TClientAccount ReadClientAccount(const TXMLDBManager& Store, const TDebtSnapshot& Debts,
                                 const std::string& ClientCode);

// The sum of Amounts.
TMontant SumOf(const std::vector<TMontant>& Amounts);
