#pragma once
// Invoices and payments added and removed, and each invoice's status kept in step with its payments.
// Nothing here answers anything: the workstation reads the new state back with the grid commands. An
// input that cannot be applied leaves the ledger untouched.
#include <functional>
#include <string>

class TDebts;
class TXMLDBManager;

class TLedgerMutations {
public:
    // UpdateClientGrid refreshes the client grid row of a client after one of its invoices changed.
    TLedgerMutations(TXMLDBManager& Store, const TDebts& Debts,
                     std::function<void(const std::string& ClientCode)> UpdateClientGrid);

    // TheDatas: invoice;date;client;societe;montant_ttc, stored as received with the status "due".
    // An invoice already held by any client is left as it is.
    void AddFacture(const std::string& TheDatas);
    // Removes the invoice with its payments, and its client with it when it was the client's last.
    void SupprFacture(const std::string& AFactNum);
    // Records a payment under the smallest index the invoice does not use.
    void AddPaiement(const std::string& AFact, const std::string& ADate, const std::string& AMontant,
                     const std::string& ANote);
    // Removes one payment, and the invoice's paiements element with its last payment.
    void SupprPaiement(const std::string& AFact, const std::string& AnIndex);
    // "surpaye", "paye", "partiel" or "due" from what is still due against the invoice amount; left
    // unchanged when the amount still due exceeds the invoice amount.
    void UpdateStatus(const std::string& AFacture);

private:
    // The client holding the invoice, or the empty text unless exactly one client holds it.
    std::string SingleOwner(const std::string& AFactNum) const;

    TXMLDBManager& fStore;
    const TDebts& fDebts;
    std::function<void(const std::string& ClientCode)> fUpdateClientGrid;
};
