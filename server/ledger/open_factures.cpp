/*
 * Lists a client's invoices whose status passes a test, in ledger order, with date and amount as
 * the stored texts. The two public lists share one loop and differ only in the test they hand it.
 */
#include "open_factures.h"

#include "ledger_paths.h"
#include "lxmldbmanager_unit.h"

namespace {

template <typename TWanted>
std::vector<TOpenFacture> FacturesWith(const TXMLDBManager& Store, const std::string& ClientCode,
                                       TWanted Wanted) {
    std::vector<TOpenFacture> open;
    for (const std::string& code : LedgerFields(Store.Get(FactureCodesPath(ClientCode), -1))) {
        const std::string facture = FacturePath(ClientCode, code);
        const std::string status = Store.Get(facture + ".status_comptable", 1);
        // Tested before the date and amount are read, which saves two lookups for each invoice
        // left out.
        if (Wanted(status)) {
            open.push_back(
                {code, status, Store.Get(facture + ".date", 1), Store.Get(facture + ".montant_ttc", 1)});
        }
    }
    return open;
}

} // namespace

bool IsOpenStatus(std::string_view Status) {
    // Statuses are named one by one, so an empty or unknown one is not open, though TDebts counts
    // it as unpaid.
    return Status == "partiel" || Status == "due";
}

bool IsListedStatus(std::string_view Status) {
    return IsOpenStatus(Status) || Status == "surpaye";
}

std::vector<TOpenFacture> OpenFactures(const TXMLDBManager& Store, const std::string& ClientCode) {
    return FacturesWith(Store, ClientCode, IsOpenStatus);
}

std::vector<TOpenFacture> ListedFactures(const TXMLDBManager& Store, const std::string& ClientCode) {
    return FacturesWith(Store, ClientCode, IsListedStatus);
}
