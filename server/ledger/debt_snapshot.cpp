#include "debt_snapshot.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "ledger_paths.h"
#include "lstring_manager_unit.h"
#include "lxml_path.h"
#include "lxmldbmanager_unit.h"

namespace {

// What a path's last step gathers under one element, for several names in one pass over its
// children: per name, the text of each child so called holding exactly one node, each after a ';'.
template <size_t N>
std::array<std::string, N> ChildValues(pugi::xml_node Element, const std::array<const char*, N>& Names) {
    std::array<std::string, N> values;
    for (pugi::xml_node child : Element.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        const char* name = child.name();
        for (size_t i = 0; i < N; ++i) {
            if (std::strcmp(name, Names[i]) == 0 && HasSingleChild(child)) {
                values[i] += ';';
                values[i] += child.first_child().value();
            }
        }
    }
    return values;
}

// What a lookup answers when the element is the only one it reads.
std::string Answer(const std::string& Values) {
    return SM.MonTrim(Values, ';');
}

// An answer a lookup expecting one field reads without a warning.
bool IsSingleField(const std::string& Answer) {
    return !Answer.empty() && Answer.find(';') == std::string::npos;
}

// A key (a client's code, an invoice's number, a payment's index), or the empty text when it would
// not be read plainly. Keys are read as a list, the texts of an element and its siblings joined and
// cut at every ';', so the element's own text must be exactly one non-empty field. A path built
// from the key selects by exactly this text when it holds no backslash (escaping it and reading it
// back then gives it unchanged).
std::string PlainKey(const std::string& Values) {
    const bool plain = Values.size() > 1 && Values.find(';', 1) == std::string::npos &&
                       Values.find('\\') == std::string::npos;
    return plain ? Values.substr(1) : std::string();
}

template <typename TVisit> void ForEachChild(pugi::xml_node Parent, const char* Name, TVisit Visit) {
    for (pugi::xml_node child : Parent.children()) {
        if (child.type() == pugi::node_element && std::strcmp(child.name(), Name) == 0) {
            Visit(child);
        }
    }
}

// Parent's grandchildren called Name under its children called Group: a client's invoices, an
// invoice's payments.
template <typename TVisit>
void ForEachGrouped(pugi::xml_node Parent, const char* Group, const char* Name, TVisit Visit) {
    ForEachChild(Parent, Group, [&](pugi::xml_node group) { ForEachChild(group, Name, Visit); });
}

// What is paid on an invoice, read as the lookups by payment index would; none when they would not
// give it plainly (an index missing, repeated or unlike its attribute, an amount counted twice or
// read with an error).
std::optional<double> Paye(pugi::xml_node Facture) {
    std::vector<std::string_view> indexes;
    double paye = 0;
    bool plain = true;
    ForEachGrouped(Facture, "paiements", "paiement", [&](pugi::xml_node paiement) {
        const auto [indexTexts, montants] = ChildValues(paiement, std::array{"index", "montant"});
        const std::string index = PlainKey(indexTexts);
        const std::string montant = Answer(montants);
        plain = plain && !index.empty() && AttributeIs(paiement, "index", index) && IsSingleField(montant);
        if (!plain) {
            return;
        }
        indexes.push_back(paiement.attribute("index").value());
        if (SM.IsAReal(montant)) {
            const std::optional<double> value = SM.TryMyStrToFloat(montant);
            plain = value.has_value();
            paye += value.value_or(0);
        }
    });
    std::sort(indexes.begin(), indexes.end());
    if (!plain || std::adjacent_find(indexes.begin(), indexes.end()) != indexes.end()) {
        return std::nullopt;
    }
    return paye;
}

// The keys that more than one element carries as its attribute "code": a lookup by such a key
// reads all of them.
class TRepeatedKeys {
public:
    void Add(pugi::xml_node Element) {
        if (const pugi::xml_attribute code = Element.attribute("code")) {
            fKeys.emplace_back(code.value());
            ++fCount;
        }
    }
    // How many keys were added, repeated ones included.
    size_t Count() const { return fCount; }
    // Once every key is added.
    void Seal() {
        std::sort(fKeys.begin(), fKeys.end());
        std::vector<std::string_view> repeated;
        for (auto it = fKeys.begin(); (it = std::adjacent_find(it, fKeys.end())) != fKeys.end();) {
            repeated.push_back(*it);
            it = std::upper_bound(it, fKeys.end(), *it);
        }
        fKeys = std::move(repeated);
    }
    bool Repeats(std::string_view Key) const { return std::binary_search(fKeys.begin(), fKeys.end(), Key); }

private:
    std::vector<std::string_view> fKeys;
    size_t fCount = 0;
};

// What is left due on an invoice, or none when the lookups would not read it plainly.
std::optional<double> Reste(pugi::xml_node Facture, const std::string& Montants) {
    const std::string montantText = Answer(Montants);
    const std::optional<double> montant =
        IsSingleField(montantText) ? SM.TryMyStrToFloat(montantText) : std::nullopt;
    const std::optional<double> paye = montant ? Paye(Facture) : std::nullopt;
    return paye ? std::optional(ResteOf(*montant, *paye)) : std::nullopt;
}

// Client's debt as TDebts would compute it, or none when its lookups would not read it plainly;
// what is left due on each of its invoices read plainly goes to Restes.
std::optional<TDebtSnapshot::TClientDebt> WalkClient(pugi::xml_node Client, const TRepeatedKeys& FactureCodes,
                                                     TDebtSnapshot::TRestes& Restes) {
    TDebtSnapshot::TClientDebt debt;
    bool plain = true;
    ForEachGrouped(Client, "factures", "facture", [&](pugi::xml_node facture) {
        debt.HasFactures = true;
        const auto [codes, statuses, montants, dates] =
            ChildValues(facture, std::array{"code", "status_comptable", "montant_ttc", "date"});
        const std::string code = PlainKey(codes);
        const bool keyed = !code.empty() && AttributeIs(facture, "code", code) && !FactureCodes.Repeats(code);
        const std::optional<double> reste = keyed ? Reste(facture, montants) : std::nullopt;
        if (reste) {
            Restes.emplace_back(facture.attribute("code").value(), *reste);
        }
        // A paid invoice takes no part in the debt, but its number is in the list the debt reads.
        if (keyed && Answer(statuses) == "paye") {
            return;
        }
        plain = plain && reste;
        if (!plain) {
            return;
        }
        debt.Dette += *reste;
        if (const std::optional<TDateTime> date = TryStrToDate(Answer(dates))) {
            debt.OldestOpenDate = std::min(debt.OldestOpenDate.value_or(*date), *date);
        }
    });
    return plain ? std::optional(debt) : std::nullopt;
}

} // namespace

TDebtSnapshot::TDebtSnapshot(const TXMLDBManager& Store, const TDebts& Debts)
    : fStore(Store), fDebts(Debts), fChangeCount(Store.ChangeCount()) {
    const pugi::xml_node root = Store.RootElement();
    TRepeatedKeys clientCodes;
    TRepeatedKeys factureCodes;
    ForEachGrouped(root, "clients", "client", [&](pugi::xml_node client) {
        clientCodes.Add(client);
        ForEachGrouped(client, "factures", "facture",
                       [&](pugi::xml_node facture) { factureCodes.Add(facture); });
    });
    clientCodes.Seal();
    factureCodes.Seal();
    fClients.reserve(clientCodes.Count());
    fWalkedRestes.reserve(factureCodes.Count());
    ForEachGrouped(root, "clients", "client", [&](pugi::xml_node client) {
        const auto [codes] = ChildValues(client, std::array{"code"});
        const std::string code = PlainKey(codes);
        if (code.empty() || !AttributeIs(client, "code", code) || clientCodes.Repeats(code)) {
            return;
        }
        if (const std::optional<TClientDebt> debt = WalkClient(client, factureCodes, fWalkedRestes)) {
            fClients.emplace(client.attribute("code").value(), *debt);
        }
    });
}

double TDebtSnapshot::ResteDuSurFacture(const std::string& AFactNum) const {
    // The keys point into the tree: once it changed, they may point to freed text.
    if (fStore.ChangeCount() != fChangeCount) {
        return fDebts.ResteDuSurFacture(AFactNum);
    }
    // Looked up by number only by the reports: the grid and the scores do not wait for the table.
    if (fRestes.empty()) {
        fRestes.insert(fWalkedRestes.begin(), fWalkedRestes.end());
    }
    const auto found = fRestes.find(AFactNum);
    return found != fRestes.end() ? found->second : fDebts.ResteDuSurFacture(AFactNum);
}

bool TDebtSnapshot::HasFactures(const std::string& ClientCode) const {
    const TClientDebt* walked = Walked(ClientCode);
    return walked ? walked->HasFactures : HasFactureCodes(fStore, ClientCode);
}

const TDebtSnapshot::TClientDebt* TDebtSnapshot::Walked(const std::string& ClientCode) const {
    if (fStore.ChangeCount() != fChangeCount) {
        return nullptr;
    }
    const auto found = fClients.find(ClientCode);
    return found == fClients.end() ? nullptr : &found->second;
}

double TDebtSnapshot::DetteClient(const std::string& ClientCode) const {
    const TClientDebt* walked = Walked(ClientCode);
    return walked ? TruncatedToTheCent(walked->Dette) : fDebts.DetteClient(ClientCode);
}

int32_t TDebtSnapshot::ScoreClientStrict(const std::string& ClientCode) const {
    const TClientDebt* walked = Walked(ClientCode);
    if (!walked) {
        return fDebts.ScoreClientStrict(ClientCode);
    }
    const bool overdue = walked->OldestOpenDate && IsOverdue(Now(), *walked->OldestOpenDate);
    return ScoreOf(walked->Dette, overdue);
}
