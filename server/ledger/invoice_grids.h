#pragma once
// The read-only replies behind the workstation's invoice and payment screens: the invoice grid of a
// client, one refreshed invoice row, the payment grid and the amount still due on an invoice, its
// information line, and which invoice numbers the ledger does not hold yet. Values are sent as the
// ledger stores them, except the amount still due.
#include <string>

class TDebts;
class TXMLDBManager;

class TInvoiceGrids {
public:
    TInvoiceGrids(const TXMLDBManager& Store, const TDebts& Debts) : fStore(Store), fDebts(Debts) {}

    // Five fields per invoice: client code;invoice code;date;montant_ttc;status_comptable.
    std::string BuildGrilleFactures(const std::string& AClientCode) const;
    // One row as in BuildGrilleFactures, or "F;del" when the invoice is not held by exactly one client.
    std::string UpdateFactureGrid(const std::string& AFactNum) const;
    // Five fields per payment: invoice code;index;date;montant;note.
    std::string BuildGrillePaiements(const std::string& AFactNum) const;
    // "F;amount still due", the amount with a decimal comma and at most two decimals.
    std::string BuildPavePaiements(const std::string& AFactNum) const;
    // client code;invoice code;societe;date;montant_ttc;status_comptable.
    std::string BuildInfo(const std::string& AFactNum) const;
    // The numbers of AFactList that no client holds, in their order.
    std::string FilterRecordedFactures(const std::string& AFactList) const;

private:
    // ClientCode;AFactNum;date;montant_ttc;status_comptable, each field read with ExpectedCount.
    std::string FactureRow(const std::string& ClientCode, const std::string& AFactNum,
                           int ExpectedCount) const;

    const TXMLDBManager& fStore;
    const TDebts& fDebts;
};
