#pragma once
// The ledger paths of the server's operations, built in one place. Every key put into a path is
// escaped, so a code holding ".", "-", "=" or a backslash is matched as a value instead of changing
// the path.
#include <string>
#include <vector>

class TXMLDBManager;

std::string EscapedKey(const std::string& Key);
// "clients.client-code=C"
std::string ClientPath(const std::string& ClientCode);
// "clients.client-code=C.factures.facture-code=F"
std::string FacturePath(const std::string& ClientCode, const std::string& FactNum);
// "clients.client-code=C.factures.facture-code=F.paiements.paiement-index=I"
std::string PaiementPath(const std::string& ClientCode, const std::string& FactNum, const std::string& Index);
// "clients.client-code=C.factures.facture.code": the codes of C's invoices.
std::string FactureCodesPath(const std::string& ClientCode);
// "clients.client-code=C.factures.facture-code=F.paiements.paiement.index": the indexes of F's payments.
std::string PaiementIndexesPath(const std::string& ClientCode, const std::string& FactNum);
// "clients.client.factures.facture-code=F": invoice F under whichever client holds it.
std::string AnyClientFacturePath(const std::string& FactNum);
// "clients.client.factures.facture-code=F...code": the client that holds invoice F.
std::string FactureOwnerPath(const std::string& FactNum);

// Whether the ledger holds at least one invoice code for the client: what gives it a grid row.
bool HasFactureCodes(const TXMLDBManager& Store, const std::string& ClientCode);

// The fields of a ";"-list read from the ledger; an empty text gives none.
std::vector<std::string> LedgerFields(const std::string& Values);
