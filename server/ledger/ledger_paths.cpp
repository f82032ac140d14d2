/*
 * Builds the longer paths out of the shorter ones: a payment's path extends its invoice's, which
 * extends its client's. Each function escapes only the key it adds, so callers pass plain codes.
 */
#include "ledger_paths.h"

#include "lstring_manager_unit.h"
#include "lxmldbmanager_unit.h"

// To be applied once per key: the backslash is itself escaped, so a second pass would change the
// text to match.
std::string EscapedKey(const std::string& Key) {
    return SM.EscapeChars(Key, PathEscapedChars);
}

std::string ClientPath(const std::string& ClientCode) {
    return "clients.client-code=" + EscapedKey(ClientCode);
}

std::string FacturePath(const std::string& ClientCode, const std::string& FactNum) {
    return ClientPath(ClientCode) + ".factures.facture-code=" + EscapedKey(FactNum);
}

std::string PaiementPath(const std::string& ClientCode, const std::string& FactNum,
                         const std::string& Index) {
    return FacturePath(ClientCode, FactNum) + ".paiements.paiement-index=" + EscapedKey(Index);
}

std::string FactureCodesPath(const std::string& ClientCode) {
    return ClientPath(ClientCode) + ".factures.facture.code";
}

std::string PaiementIndexesPath(const std::string& ClientCode, const std::string& FactNum) {
    return FacturePath(ClientCode, FactNum) + ".paiements.paiement.index";
}

std::string AnyClientFacturePath(const std::string& FactNum) {
    return "clients.client.factures.facture-code=" + EscapedKey(FactNum);
}

std::string FactureOwnerPath(const std::string& FactNum) {
    // An invoice lies two levels below its client, under factures; the run of dots climbs back up
    // to the client, whose code is read.
    return AnyClientFacturePath(FactNum) + "...code";
}

bool HasFactureCodes(const TXMLDBManager& Store, const std::string& ClientCode) {
    return !Store.Get(FactureCodesPath(ClientCode), -1).empty();
}

std::vector<std::string> LedgerFields(const std::string& Values) {
    std::vector<std::string> fields;
    SM.FieldsToStringList(Values, ';', &fields, 1);
    return fields;
}
