#pragma once
// A client's open invoices: status exactly "partiel" or "due"; and those a statement lists, the
// overpaid ones ("surpaye") too, whose credit is in its total.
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

// "partiel" or "due".
bool IsOpenStatus(std::string_view Status);
// An open status, or "surpaye".
bool IsListedStatus(std::string_view Status);

// In ledger order; every other status, none included, is left out.
std::vector<TOpenFacture> OpenFactures(const TXMLDBManager& Store, const std::string& ClientCode);
std::vector<TOpenFacture> ListedFactures(const TXMLDBManager& Store, const std::string& ClientCode);
