#pragma once
// A client's open invoices, the ones a statement lists: status exactly "partiel" or "due".
#include <string>
#include <string_view>
#include <vector>

class TXMLDBManager;

struct TOpenFacture {
    std::string Code;
    std::string Status;
    // As stored.
    std::string Date;
    std::string Montant;
};

// "partiel" or "due": a status a statement lists.
bool IsOpenStatus(std::string_view Status);

// In ledger order; every other status, none included, is left out.
std::vector<TOpenFacture> OpenFactures(const TXMLDBManager& Store, const std::string& ClientCode);
