/*
 * Gathers one client's ledger data into plain structs, walking the invoice codes and, under them,
 * the payment indexes. Text from the store is parsed here, so later calculations work on dates and
 * amounts without the store. What is left due comes from the debt snapshot, not from the payments
 * read here.
 */
#include "client_account.h"

#include "ledger/debt_snapshot.h"
#include "ledger/ledger_paths.h"
#include "lstring_manager_unit.h"
#include "lxmldbmanager_unit.h"

namespace {

// An amount that is not a number counts for nothing, as in the debts.
TMontant MontantOf(const std::string& Text) {
    return SM.IsAReal(Text) ? TMoney::FromText(Text).value_or(TMontant()) : TMontant();
}

} // namespace

TClientAccount ReadClientAccount(const TXMLDBManager& Store, const TDebtSnapshot& Debts,
                                 const std::string& ClientCode) {
    TClientAccount account{.Code = ClientCode, .Dette = Debts.DetteClient(ClientCode)};
    for (const std::string& code : LedgerFields(Store.Get(FactureCodesPath(ClientCode), -1))) {
        const std::string path = FacturePath(ClientCode, code);
        TFactureFacts facture{.Code = code,
                              .Status = Store.Get(path + ".status_comptable", -1),
                              .DateText = Store.Get(path + ".date", -1),
                              .Montant = MontantOf(Store.Get(path + ".montant_ttc", -1)),
                              .Reste = Debts.ResteDuSurFacture(code)};
        // An unreadable date leaves Date empty but keeps the invoice in the account, so code using
        // Date must test it first.
        facture.Date = TryStrToDate(facture.DateText);
        for (const std::string& index : LedgerFields(Store.Get(PaiementIndexesPath(ClientCode, code), -1))) {
            const std::string paiement = PaiementPath(ClientCode, code, index);
            // An undated payment is kept as well, and one of them is enough for PaidInFullOn to
            // give no completion date.
            facture.Paiements.push_back({.Date = TryStrToDate(Store.Get(paiement + ".date", -1)),
                                         .Montant = MontantOf(Store.Get(paiement + ".montant", -1))});
        }
        account.Factures.push_back(std::move(facture));
    }
    return account;
}

TMontant SumOf(const std::vector<TMontant>& Amounts) {
    TMontant sum;
    for (const TMontant amount : Amounts) {
        sum += amount;
    }
    return sum;
}
