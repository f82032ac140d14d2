/*
 * Turns the semicolon-separated replies of the command table into JSON text. A reply is first cut
 * into fields; the grids then go through ReplyRows, which groups the fields into rows of a fixed
 * width, so the builders can index a row without checking its length. Replies whose records vary
 * in length, or that hold a single record, are walked field by field with their own bounds checks.
 * Nothing is kept between calls, and a short or cut reply gives fewer rows, empty texts or null
 * rather than an error.
 */
#include "web_replies.h"

#include <array>

#include "json_text.h"
#include "lstring_manager_unit.h"

namespace {

// Cuts at each ';' and keeps empty fields, the one after a last separator included: "a;b;" gives
// "a", "b" and "". An empty reply still gives one empty field, which is why callers test for an
// empty reply before they come here.
std::vector<std::string> Fields(const std::string& Reply) {
    std::vector<std::string> fields;
    size_t pos = 0;
    while (pos <= Reply.size()) {
        // find gives npos when no separator is left; min turns that into the end of the text, so
        // the last field is taken and pos then passes size(), which ends the loop.
        const size_t end = std::min(Reply.find(';', pos), Reply.size());
        fields.push_back(Reply.substr(pos, end - pos));
        pos = end + 1;
    }
    return fields;
}

// The amounts of a row of the aged receivables, by days past due.
constexpr std::array<const char*, 7> AgedColumns = {
    "non_echu", "de_1_a_30", "de_31_a_60", "de_61_a_90", "plus_de_90", "date_illisible", "total"};

// Row must hold two leading fields and then the amounts in the order of AgedColumns, nine in all;
// the caller ensures it by the width it asks of ReplyRows. Column i is read from field 2 + i, so
// "plus_de_90", at index 4, comes from field 6. Adding or moving a column here must follow the
// reply's own order.
std::string AgedJson(const std::vector<std::string>& Row, bool WithClient) {
    TJsonMembers members;
    if (WithClient) {
        members = {{"code", JsonString(Row[0])}, {"societe", JsonString(Row[1])}};
    }
    for (size_t i = 0; i < AgedColumns.size(); ++i) {
        members.emplace_back(AgedColumns[i], JsonMoney(Row[2 + i]));
    }
    return JsonObject(members);
}

} // namespace

std::vector<std::vector<std::string>> ReplyRows(const std::string& Reply, size_t Width) {
    std::vector<std::string> fields = Reply.empty() ? std::vector<std::string>() : Fields(Reply);
    // The empty last field is dropped only when it is one too many. With Width 2, "a;b;" gives
    // three fields, 3 % 2 is 1, and the last goes; "a;b;c;" gives four, so the empty one stays as
    // the second value of the row that starts with "c".
    if (!fields.empty() && fields.back().empty() && fields.size() % Width == 1) {
        fields.pop_back();
    }
    std::vector<std::vector<std::string>> rows;
    // Only whole rows are copied: fields left over at the end, fewer than Width, are ignored.
    for (size_t i = 0; i + Width <= fields.size(); i += Width) {
        rows.emplace_back(fields.begin() + static_cast<std::ptrdiff_t>(i),
                          fields.begin() + static_cast<std::ptrdiff_t>(i + Width));
    }
    return rows;
}

std::string ClientsJson(const std::string& Grid, const std::string& Scores,
                        const std::function<bool(const std::string& Pays)>& PaysWithFcfa) {
    // The scores come in a reply of their own, so they are indexed by client code first and joined
    // to the grid below; the order of the two replies need not match. If a code comes twice, its
    // last score counts.
    std::map<std::string, std::string> scores;
    for (const std::vector<std::string>& row : ReplyRows(Scores, 2)) {
        scores[row[0]] = row[1];
    }
    // Asked once per country, not once per client: the grid of a large ledger has thousands of rows
    // and a few dozen countries, and the answer is read from the reference tables.
    std::map<std::string, bool> fcfaByPays;
    const auto fcfa = [&](const std::string& Pays) {
        const auto known = fcfaByPays.find(Pays);
        return known != fcfaByPays.end() ? known->second
                                         : fcfaByPays.emplace(Pays, PaysWithFcfa(Pays)).first->second;
    };
    std::vector<std::string> clients;
    for (const std::vector<std::string>& row : ReplyRows(Grid, 5)) {
        // A client of the grid without a score is still listed, with score 0; a score without a
        // client in the grid is ignored.
        const auto score = scores.find(row[0]);
        clients.push_back(JsonObject({{"code", JsonString(row[0])},
                                      {"societe", JsonString(row[1])},
                                      {"dette", JsonMoney(row[2])},
                                      {"ville", JsonString(row[3])},
                                      {"pays", JsonString(row[4])},
                                      {"score", score == scores.end() ? "0" : JsonMoney(score->second)},
                                      {"fcfa", fcfa(row[4]) ? "true" : "false"}}));
    }
    return JsonArray(clients);
}

std::string FacturesJson(const std::string& Grid, const std::map<std::string, std::string>& Restes) {
    std::vector<std::string> factures;
    for (const std::vector<std::string>& row : ReplyRows(Grid, 5)) {
        // Restes is keyed by invoice number, the second field of the row. An invoice missing from
        // it gets null, which keeps "not known" apart from an amount of zero.
        const auto reste = Restes.find(row[1]);
        factures.push_back(
            JsonObject({{"numero", JsonString(row[1])},
                        {"date", JsonDate(row[2])},
                        {"montant", JsonMoney(row[3])},
                        {"statut", JsonString(row[4])},
                        {"reste", reste == Restes.end() ? "null" : JsonMoney(reste->second)}}));
    }
    return JsonArray(factures);
}

std::string PaiementsJson(const std::string& Grid) {
    std::vector<std::string> paiements;
    for (const std::vector<std::string>& row : ReplyRows(Grid, 5)) {
        paiements.push_back(JsonObject({{"index", JsonMoney(row[1])},
                                        {"date", JsonDate(row[2])},
                                        {"montant", JsonMoney(row[3])},
                                        {"note", JsonString(row[4])}}));
    }
    return JsonArray(paiements);
}

// A row whose first field is "TOTAL" becomes the total object, without code or company; the others
// stay in the reply's order. Without such a row, total is null.
std::string BalanceAgeeJson(const std::string& Reply) {
    std::vector<std::string> clients;
    std::string total = "null";
    for (const std::vector<std::string>& row : ReplyRows(Reply, 2 + AgedColumns.size())) {
        if (row[0] == "TOTAL") {
            total = AgedJson(row, false);
        } else {
            clients.push_back(AgedJson(row, true));
        }
    }
    return JsonObject({{"clients", JsonArray(clients)}, {"total", total}});
}

std::string EcheancesJson(const std::string& Reply) {
    std::vector<std::string> echeances;
    for (const std::vector<std::string>& row : ReplyRows(Reply, 5)) {
        // The amount field is either "left" or "left/amount": "50/200" gives reste 50 and montant
        // 200. With no slash, substr(0, npos) takes the whole field as reste, and montant is null.
        const size_t slash = row[3].find('/');
        const std::string left = row[3].substr(0, slash);
        echeances.push_back(JsonObject(
            {{"echeance", JsonDate(row[0])},
             {"societe", JsonString(row[1])},
             {"facture", JsonString(row[2])},
             {"reste", JsonMoney(left)},
             {"montant", slash == std::string::npos ? "null" : JsonMoney(row[3].substr(slash + 1))},
             {"client", JsonString(row[4])}}));
    }
    return JsonArray(echeances);
}

std::string SituationsJson(const std::string& Reply) {
    const std::vector<std::string> fields = Reply.empty() ? std::vector<std::string>() : Fields(Reply);
    std::vector<std::string> clients;
    std::string code;
    std::vector<std::string> factures;
    // Closes the client being gathered and empties the invoice list for the next one. It runs on
    // each new code and once after the loop, since nothing in the reply marks the end of the last
    // client. Invoices met before any code belong to nobody and are dropped.
    const auto endClient = [&] {
        if (!code.empty()) {
            clients.push_back(JsonObject({{"code", JsonString(code)}, {"factures", JsonArray(factures)}}));
        }
        factures.clear();
    };
    // A client's code, then its open invoices, four fields each and a fifth after a "partiel" one.
    for (size_t i = 0; i < fields.size();) {
        // Tested only where a record starts, so the fields inside an invoice are never taken for a
        // client code. A client directly followed by another code is listed with an empty invoice
        // array.
        if (SM.IsAClientNumber(fields[i])) {
            endClient();
            code = fields[i++];
            continue;
        }
        // Fewer than four fields left cannot be an invoice; this also stops at the empty field a
        // last separator leaves.
        if (i + 4 > fields.size()) {
            break;
        }
        // The fifth field is read only if it exists; a "partiel" invoice that ends the reply
        // without it counts as four fields, with reste null. The step at the end of the loop must
        // use this same answer, or the following records would be read out of place.
        const bool partiel = fields[i + 3] == "partiel" && i + 4 < fields.size();
        factures.push_back(JsonObject({{"numero", JsonString(fields[i])},
                                       {"date", JsonDate(fields[i + 1])},
                                       {"montant", JsonMoney(fields[i + 2])},
                                       {"statut", JsonString(fields[i + 3])},
                                       {"reste", partiel ? JsonMoney(fields[i + 4]) : "null"}}));
        i += partiel ? 5 : 4;
    }
    endClient();
    return JsonArray(clients);
}

std::string MailJson(const std::string& Reply, bool WithBank) {
    if (Reply.empty()) {
        return "null";
    }
    const std::vector<std::string> fields = Fields(Reply);
    // The third field says how many text lines follow, and the bank comes right after them: in
    // "a;o;2;x;y;b" the lines are fields 3 and 4 and the bank is field 5. A negative count is
    // taken as 0, since the cast to size_t would make it huge.
    const size_t count = fields.size() > 2 ? static_cast<size_t>(std::max(0, SM.MyStrToInt(fields[2]))) : 0;
    std::vector<std::string> lignes;
    // Bounded by the fields as well, so a count larger than the reply gives only the lines
    // present, and the bank is then an empty text.
    for (size_t i = 3; i < 3 + count && i < fields.size(); ++i) {
        lignes.push_back(JsonString(fields[i]));
    }
    TJsonMembers members = {{"adresse", JsonString(fields[0])},
                            {"objet", JsonString(fields.size() > 1 ? fields[1] : "")},
                            {"lignes", JsonArray(lignes)}};
    if (WithBank) {
        members.emplace_back("banque", JsonString(3 + count < fields.size() ? fields[3 + count] : ""));
    }
    return JsonObject(members);
}

std::string FicheJson(const std::string& Reply, bool Fcfa) {
    if (Reply.empty()) {
        return "null";
    }
    const std::vector<std::string> fields = Fields(Reply);
    static constexpr std::array<const char*, 7> Names = {"societe",    "adresse",    "ville", "pays",
                                                         "telephone1", "telephone2", "email"};
    TJsonMembers members;
    // A reply with fewer fields still gives all seven keys, the missing ones as empty texts, so a
    // page can read them without testing.
    for (size_t i = 0; i < Names.size(); ++i) {
        members.emplace_back(Names[i], JsonString(i < fields.size() ? fields[i] : ""));
    }
    members.emplace_back("fcfa", Fcfa ? "true" : "false");
    return JsonObject(members);
}

std::string JournalJson(const std::string& Reply) {
    static constexpr std::array<const char*, 6> Names = {"moment",  "qui",   "commande",
                                                         "facture", "avant", "apres"};
    std::vector<std::string> lines;
    // Rows keep the order of the reply; Names serves both as the row width and as the keys, so its
    // order must be that of the reply's fields.
    for (const std::vector<std::string>& row : ReplyRows(Reply, Names.size())) {
        TJsonMembers members;
        for (size_t i = 0; i < Names.size(); ++i) {
            members.emplace_back(Names[i], JsonString(row[i]));
        }
        lines.push_back(JsonObject(members));
    }
    return JsonArray(lines);
}
