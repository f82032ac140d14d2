#include "debt_snapshot.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <vector>

#include "ledger_paths.h"
#include "lgive_way.h"
#include "lxmldbmanager_unit.h"

namespace {

// The keys that more than one element carries as its attribute "code": a lookup by such a key
// reads all of them. The keys are sorted by their hash, and by their text only where two hashes
// agree: sorting by text alone read the ledger's text again for every comparison, and a hash table
// reached into memory at random for every key.
class TRepeatedKeys {
public:
    void Add(pugi::xml_attribute Code) {
        if (Code) {
            const std::string_view key = Code.value();
            fKeys.push_back({std::hash<std::string_view>()(key), key});
        }
    }
    // Once every key is added.
    void Seal() {
        std::sort(fKeys.begin(), fKeys.end());
        for (auto it = fKeys.begin(); (it = std::adjacent_find(it, fKeys.end())) != fKeys.end();) {
            fRepeated.push_back(it->second);
            it = std::upper_bound(it, fKeys.end(), *it);
        }
        std::sort(fRepeated.begin(), fRepeated.end());
        fKeys = {};
    }
    bool Any() const { return !fRepeated.empty(); }
    bool Repeats(std::string_view Key) const {
        return std::binary_search(fRepeated.begin(), fRepeated.end(), Key);
    }

private:
    std::vector<std::pair<size_t, std::string_view>> fKeys;
    std::vector<std::string_view> fRepeated;
};

// One walk over every client. Whether a key repeats is known only once every key is seen, so the
// walk first reads as if none did, gathering the keys on the way; a ledger where some repeat (which
// the server never writes) is read again knowing them.
class TLedgerWalk {
public:
    TLedgerWalk(pugi::xml_node Root, std::optional<TDateTime> Day, TDebtSnapshot::TClients& Clients,
                TDebtSnapshot::TLedgerOrder& Order, TWalkedRestes& Restes)
        : fRoot(Root), fDay(Day), fClients(Clients), fOrder(Order), fRestes(Restes) {}

    // Whether every client was read plainly, with all a statement lists.
    bool Run() {
        bool everyClient = Walk(true);
        fClientCodes.Seal();
        fFactureCodes.Seal();
        if (fClientCodes.Any() || fFactureCodes.Any()) {
            fClients.clear();
            fOrder.clear();
            fRestes.clear();
            fKnowsRepeats = true;
            everyClient = Walk(false);
        }
        return everyClient;
    }

private:
    bool Walk(bool GatherKeys) {
        TClientWalk walk(
            fDay, [this](std::string_view Key) { return Repeats(fClientCodes, Key); },
            [this](std::string_view Key) { return Repeats(fFactureCodes, Key); },
            GatherKeys ? [this](pugi::xml_node Facture) { fFactureCodes.Add(Facture.attribute("code")); }
                       : TClientWalk::TSeen());
        bool everyClient = true;
        ForEachGrouped(fRoot, "clients", "client", [&](pugi::xml_node client) {
            GiveWay();
            const pugi::xml_attribute attribute = client.attribute("code");
            if (GatherKeys) {
                fClientCodes.Add(attribute);
            }
            std::optional<TWalkedClient> debt = walk.Read(client, fRestes);
            everyClient = everyClient && debt && ListsPlainly(*debt);
            if (debt) {
                const auto [entry, added] = fClients.emplace(attribute.value(), std::move(*debt));
                everyClient = everyClient && added;
                if (added) {
                    fOrder.push_back(&*entry);
                }
            }
        });
        return everyClient;
    }

    // Whether a statement's every field of the client reads plainly.
    static bool ListsPlainly(const TWalkedClient& Client) {
        return Client.Open && std::all_of(Client.Open->begin(), Client.Open->end(),
                                          [](const TWalkedFacture& Facture) { return Facture.Societe; });
    }

    bool Repeats(const TRepeatedKeys& Keys, std::string_view Key) const {
        return fKnowsRepeats && Keys.Repeats(Key);
    }

    pugi::xml_node fRoot;
    std::optional<TDateTime> fDay;
    TDebtSnapshot::TClients& fClients;
    TDebtSnapshot::TLedgerOrder& fOrder;
    TWalkedRestes& fRestes;
    TRepeatedKeys fClientCodes;
    TRepeatedKeys fFactureCodes;
    bool fKnowsRepeats = false;
};

// The walked invoices whose status is Wanted, as the lookups give them.
std::vector<TOpenFacture> Listed(const std::vector<TWalkedFacture>& Walked,
                                 bool (*Wanted)(std::string_view)) {
    std::vector<TOpenFacture> listed;
    for (const TWalkedFacture& facture : Walked) {
        if (Wanted(facture.Status)) {
            listed.push_back({std::string(facture.Code), std::string(facture.Status),
                              std::string(facture.Date), std::string(facture.Montant)});
        }
    }
    return listed;
}

// Whether Client is one the ledger's paths reach: a child of a "clients" element of the root.
bool IsLedgerClient(pugi::xml_node Client, pugi::xml_node Root) {
    const pugi::xml_node clients = Client.parent();
    return NameIs(clients.name(), "clients") && clients.parent() == Root;
}

} // namespace

TDebtSnapshot::TDebtSnapshot(const TXMLDBManager& Store, const TDebts& Debts, std::optional<TDateTime> Day)
    : fStore(Store), fDebts(Debts), fChangeCount(Store.ChangeCount()), fDay(Day) {
    // A store that holds no tree of its own answers through its lookups alone.
    fEveryClient =
        Store.RootElement() && TLedgerWalk(Store.RootElement(), Day, fClients, fOrder, fWalkedRestes).Run();
}

TDebtSnapshot::TDebtSnapshot(const TXMLDBManager& Store, const TDebts& Debts,
                             const std::vector<std::string>& ClientCodes)
    : fStore(Store), fDebts(Debts), fChangeCount(Store.ChangeCount()) {
    // A key is known to be the only one of its kind when the index finds a single element for it:
    // each client walked is found so below, each of its invoices is asked for here.
    TClientWalk walk(
        std::nullopt, [](std::string_view) { return false; },
        [&Store](std::string_view Key) {
            return Store.ElementsWithAttribute("facture", "code", std::string(Key)).size() != 1;
        });
    for (const std::string& code : ClientCodes) {
        GiveWay();
        const std::vector<pugi::xml_node> found = Store.ElementsWithAttribute("client", "code", code);
        if (found.size() != 1 || !IsLedgerClient(found.front(), Store.RootElement()) ||
            fClients.contains(code)) {
            continue;
        }
        if (std::optional<TWalkedClient> debt = walk.Read(found.front(), fWalkedRestes)) {
            fClients.emplace(code, std::move(*debt));
        }
    }
}

const TDebtSnapshot::TLedgerOrder* TDebtSnapshot::EveryClient() const {
    return fEveryClient && fStore.ChangeCount() == fChangeCount ? &fOrder : nullptr;
}

std::vector<TOpenFacture> TDebtSnapshot::OpenFactures(const std::string& ClientCode) const {
    const TWalkedClient* walked = Walked(ClientCode);
    return walked && walked->Open ? Listed(*walked->Open, IsOpenStatus) : ::OpenFactures(fStore, ClientCode);
}

std::vector<TOpenFacture> TDebtSnapshot::ListedFactures(const std::string& ClientCode) const {
    const TWalkedClient* walked = Walked(ClientCode);
    return walked && walked->Open ? Listed(*walked->Open, IsListedStatus)
                                  : ::ListedFactures(fStore, ClientCode);
}

TFacturesAsAt TDebtSnapshot::FacturesAsAt(const std::string& ClientCode) const {
    const TWalkedClient* walked = fDay ? Walked(ClientCode) : nullptr;
    // Without a day nothing is dated after it.
    return walked
               ? walked->FacturesAsAt
               : fDebts.FacturesAsAt(ClientCode, fDay.value_or(std::numeric_limits<TDateTime>::infinity()));
}

TMoney TDebtSnapshot::ResteDuSurFacture(const std::string& AFactNum) const {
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
    const TWalkedClient* walked = Walked(ClientCode);
    return walked ? walked->HasFactures : HasFactureCodes(fStore, ClientCode);
}

const TWalkedClient* TDebtSnapshot::Walked(const std::string& ClientCode) const {
    if (fStore.ChangeCount() != fChangeCount) {
        return nullptr;
    }
    const auto found = fClients.find(ClientCode);
    return found == fClients.end() ? nullptr : &found->second;
}

TMoney TDebtSnapshot::DetteClient(const std::string& ClientCode) const {
    const TWalkedClient* walked = Walked(ClientCode);
    return walked ? walked->Dette.TruncatedToTheCent() : fDebts.DetteClient(ClientCode);
}

int32_t TDebtSnapshot::ScoreClientStrict(const std::string& ClientCode) const {
    const TWalkedClient* walked = Walked(ClientCode);
    if (!walked) {
        return fDebts.ScoreClientStrict(ClientCode);
    }
    const bool overdue = walked->OldestOpenDate && IsOverdue(Now(), *walked->OldestOpenDate);
    return ScoreOf(walked->Dette, overdue);
}
