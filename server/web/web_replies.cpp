#include "web_replies.h"

#include <array>

#include "json_text.h"

namespace {

std::vector<std::string> Fields(const std::string& Reply) {
    std::vector<std::string> fields;
    size_t pos = 0;
    while (pos <= Reply.size()) {
        const size_t end = std::min(Reply.find(';', pos), Reply.size());
        fields.push_back(Reply.substr(pos, end - pos));
        pos = end + 1;
    }
    return fields;
}

// The amounts of a row of the aged receivables, by days past due.
constexpr std::array<const char*, 7> AgedColumns = {
    "non_echu", "de_1_a_30", "de_31_a_60", "de_61_a_90", "plus_de_90", "date_illisible", "total"};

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
    if (!fields.empty() && fields.back().empty() && fields.size() % Width == 1) {
        fields.pop_back();
    }
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i + Width <= fields.size(); i += Width) {
        rows.emplace_back(fields.begin() + static_cast<std::ptrdiff_t>(i),
                          fields.begin() + static_cast<std::ptrdiff_t>(i + Width));
    }
    return rows;
}

std::string ClientsJson(const std::string& Grid, const std::string& Scores) {
    std::map<std::string, std::string> scores;
    for (const std::vector<std::string>& row : ReplyRows(Scores, 2)) {
        scores[row[0]] = row[1];
    }
    std::vector<std::string> clients;
    for (const std::vector<std::string>& row : ReplyRows(Grid, 5)) {
        const auto score = scores.find(row[0]);
        clients.push_back(JsonObject({{"code", JsonString(row[0])},
                                      {"societe", JsonString(row[1])},
                                      {"dette", JsonMoney(row[2])},
                                      {"ville", JsonString(row[3])},
                                      {"pays", JsonString(row[4])},
                                      {"score", score == scores.end() ? "0" : JsonMoney(score->second)}}));
    }
    return JsonArray(clients);
}

std::string FacturesJson(const std::string& Grid, const std::map<std::string, std::string>& Restes) {
    std::vector<std::string> factures;
    for (const std::vector<std::string>& row : ReplyRows(Grid, 5)) {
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
