#include "debt_snapshot.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "ledger_paths.h"
#include "lstring_manager_unit.h"
#include "lxml_path.h"
#include "lxmldbmanager_unit.h"

namespace {

// Names are compared inline: most children differ from the wanted name at the first character, and
// the walk compares every child of every invoice and payment with each name it reads.
bool NameIs(const char* Name, const char* Wanted) {
    while (*Name != 0 && *Name == *Wanted) {
        ++Name;
        ++Wanted;
    }
    return *Name == *Wanted;
}

bool IsElementNamed(pugi::xml_node Node, const char* Name) {
    return NameIs(Node.name(), Name) && Node.type() == pugi::node_element;
}

std::string_view Trimmed(std::string_view Text, char Sep) {
    const size_t first = Text.find_first_not_of(Sep);
    if (first == std::string_view::npos) {
        return {};
    }
    return Text.substr(first, Text.find_last_not_of(Sep) - first + 1);
}

// What a path's last step gathers under one element, for several names in one pass over its
// children: per name, the text of each child so called holding exactly one node, each after a ';'.
// Nearly always one child answers a name, and its text is read where it lies in the tree; the list
// is written out only for a name that several children answer.
template <size_t N> class TChildFields {
public:
    TChildFields(pugi::xml_node Element, const std::array<const char*, N>& Names) {
        for (pugi::xml_node child = Element.first_child(); child; child = child.next_sibling()) {
            const char* name = child.name();
            for (size_t i = 0; i < N; ++i) {
                if (NameIs(name, Names[i]) && child.type() == pugi::node_element && HasSingleChild(child)) {
                    fFields[i].Add(child.first_child().value());
                }
            }
        }
    }

    // What a lookup answers when the element is the only one it reads.
    std::string_view Answer(size_t I) const { return Trimmed(fFields[I].Values(), ';'); }

    // A key (a client's code, an invoice's number, a payment's index), or the empty text when it
    // would not be read plainly. Keys are read as a list, the texts of an element and its siblings
    // joined and cut at every ';', so the element's own text must be exactly one non-empty field. A
    // path built from the key selects by exactly this text when it holds no backslash (escaping it
    // and reading it back then gives it unchanged).
    std::string_view Key(size_t I) const {
        const TField& field = fFields[I];
        const bool plain = field.Count == 1 && !field.First.empty() &&
                           field.First.find_first_of(";\\") == std::string_view::npos;
        return plain ? field.First : std::string_view();
    }

private:
    struct TField {
        void Add(std::string_view Text) {
            if (++Count == 1) {
                First = Text;
                return;
            }
            if (Count == 2) {
                Joined.append(";").append(First);
            }
            Joined.append(";").append(Text);
        }
        // The texts as the list reads them, without its leading ';'.
        std::string_view Values() const { return Count > 1 ? std::string_view(Joined).substr(1) : First; }

        std::string_view First;
        size_t Count = 0;
        std::string Joined;
    };
    std::array<TField, N> fFields;
};

// An answer a lookup expecting one field reads without a warning.
bool IsSingleField(std::string_view Answer) {
    return !Answer.empty() && Answer.find(';') == std::string_view::npos;
}

template <typename TVisit> void ForEachChild(pugi::xml_node Parent, const char* Name, TVisit Visit) {
    for (pugi::xml_node child = Parent.first_child(); child; child = child.next_sibling()) {
        if (IsElementNamed(child, Name)) {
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

bool AttributeIs(pugi::xml_node Element, const char* Name, std::string_view Value) {
    const pugi::xml_attribute attribute = Element.attribute(Name);
    return attribute && attribute.value() == Value;
}

// The keys that more than one element carries as its attribute "code": a lookup by such a key
// reads all of them. An open-addressing table of the keys seen: a node allocated per key, as a
// standard set does, cost the walk as much as reading the ledger. A slot holds the key's hash beside
// its place in the list of keys, so that a probe reads the key's text only when the hashes agree.
class TRepeatedKeys {
public:
    void Add(pugi::xml_node Element) {
        const pugi::xml_attribute code = Element.attribute("code");
        if (!code) {
            return;
        }
        if (2 * (fKeys.size() + 1) > fSlots.size()) {
            Grow();
        }
        const std::string_view key = code.value();
        const uint32_t hash = Hash(key);
        uint64_t& slot = fSlots[Find(key, hash)];
        if (slot != 0) {
            fKeys[Place(slot)].Repeated = true;
            fAny = true;
            return;
        }
        fKeys.push_back({key, hash, false});
        slot = SlotOf(hash, fKeys.size() - 1);
    }
    bool Any() const { return fAny; }
    bool Repeats(std::string_view Key) const {
        if (fSlots.empty()) {
            return false;
        }
        const uint64_t slot = fSlots[Find(Key, Hash(Key))];
        return slot != 0 && fKeys[Place(slot)].Repeated;
    }

private:
    struct TKey {
        std::string_view Text;
        uint32_t Hash;
        bool Repeated;
    };

    static uint32_t Hash(std::string_view Key) {
        return static_cast<uint32_t>(std::hash<std::string_view>()(Key));
    }
    // 0 is an empty slot; a full one holds the hash above the key's place plus one.
    static uint64_t SlotOf(uint32_t Hash, size_t Place) { return (uint64_t{Hash} << 32) | (Place + 1); }
    static size_t Place(uint64_t Slot) { return static_cast<uint32_t>(Slot) - 1; }

    // The slot holding Key, or the empty one where it would go.
    size_t Find(std::string_view Key, uint32_t Hash) const {
        const size_t mask = fSlots.size() - 1;
        for (size_t i = Hash & mask;; i = (i + 1) & mask) {
            const uint64_t slot = fSlots[i];
            if (slot == 0 || ((slot >> 32) == Hash && fKeys[Place(slot)].Text == Key)) {
                return i;
            }
        }
    }

    void Grow() {
        fSlots.assign(std::max<size_t>(1024, 2 * fSlots.size()), 0);
        const size_t mask = fSlots.size() - 1;
        for (size_t place = 0; place < fKeys.size(); ++place) {
            size_t i = fKeys[place].Hash & mask;
            while (fSlots[i] != 0) {
                i = (i + 1) & mask;
            }
            fSlots[i] = SlotOf(fKeys[place].Hash, place);
        }
    }

    std::vector<uint64_t> fSlots; // a power of two, at most half full
    std::vector<TKey> fKeys;
    bool fAny = false;
};

// One walk over every client. Whether a key repeats is known only once every key is seen, so the
// walk first reads as if none did, gathering the keys on the way; a ledger where some repeat (which
// the server never writes) is read again knowing them.
class TLedgerWalk {
public:
    TLedgerWalk(pugi::xml_node Root, TDebtSnapshot::TClients& Clients, TDebtSnapshot::TRestes& Restes)
        : fRoot(Root), fClients(Clients), fRestes(Restes) {}

    void Run() {
        Walk(true);
        if (fClientCodes.Any() || fFactureCodes.Any()) {
            fClients.clear();
            fRestes.clear();
            fKnowsRepeats = true;
            Walk(false);
        }
    }

private:
    void Walk(bool GatherKeys) {
        ForEachGrouped(fRoot, "clients", "client", [&](pugi::xml_node client) {
            if (GatherKeys) {
                fClientCodes.Add(client);
            }
            const std::string_view code = TChildFields(client, std::array{"code"}).Key(0);
            if (code.empty() || !AttributeIs(client, "code", code) || Repeats(fClientCodes, code)) {
                if (GatherKeys) {
                    ForEachGrouped(client, "factures", "facture",
                                   [&](pugi::xml_node facture) { fFactureCodes.Add(facture); });
                }
                return;
            }
            if (const std::optional<TDebtSnapshot::TClientDebt> debt = Client(client, GatherKeys)) {
                fClients.emplace(client.attribute("code").value(), *debt);
            }
        });
    }

    bool Repeats(const TRepeatedKeys& Keys, std::string_view Key) const {
        return fKnowsRepeats && Keys.Repeats(Key);
    }

    // Client's debt as TDebts would compute it, or none when its lookups would not read it plainly;
    // what is left due on each of its invoices read plainly goes to the restes.
    std::optional<TDebtSnapshot::TClientDebt> Client(pugi::xml_node Client, bool GatherKeys) {
        TDebtSnapshot::TClientDebt debt;
        bool plain = true;
        ForEachGrouped(Client, "factures", "facture", [&](pugi::xml_node facture) {
            if (GatherKeys) {
                fFactureCodes.Add(facture);
            }
            debt.HasFactures = true;
            const TChildFields fields(facture, std::array{"code", "status_comptable", "montant_ttc", "date"});
            const std::string_view code = fields.Key(0);
            const bool keyed =
                !code.empty() && AttributeIs(facture, "code", code) && !Repeats(fFactureCodes, code);
            const std::optional<double> reste = keyed ? Reste(facture, fields.Answer(2)) : std::nullopt;
            if (reste) {
                fRestes.emplace_back(facture.attribute("code").value(), *reste);
            }
            // A paid invoice takes no part in the debt, but its number is in the list the debt reads.
            if (keyed && fields.Answer(1) == "paye") {
                return;
            }
            plain = plain && reste;
            if (!plain) {
                return;
            }
            debt.Dette += *reste;
            if (const std::optional<TDateTime> date = TryStrToDate(std::string(fields.Answer(3)))) {
                debt.OldestOpenDate = std::min(debt.OldestOpenDate.value_or(*date), *date);
            }
        });
        return plain ? std::optional(debt) : std::nullopt;
    }

    // What is left due on an invoice, or none when the lookups would not read it plainly.
    std::optional<double> Reste(pugi::xml_node Facture, std::string_view Montant) {
        const std::optional<double> montant =
            IsSingleField(Montant) ? SM.TryMyStrToFloat(std::string(Montant)) : std::nullopt;
        const std::optional<double> paye = montant ? Paye(Facture) : std::nullopt;
        return paye ? std::optional(ResteOf(*montant, *paye)) : std::nullopt;
    }

    // What is paid on an invoice, read as the lookups by payment index would; none when they would
    // not give it plainly (an index missing, repeated or unlike its attribute, an amount counted
    // twice).
    std::optional<double> Paye(pugi::xml_node Facture) {
        fIndexes.clear();
        double paye = 0;
        bool plain = true;
        ForEachGrouped(Facture, "paiements", "paiement", [&](pugi::xml_node paiement) {
            const TChildFields fields(paiement, std::array{"index", "montant"});
            const std::string_view index = fields.Key(0);
            const std::string_view montant = fields.Answer(1);
            plain =
                plain && !index.empty() && AttributeIs(paiement, "index", index) && IsSingleField(montant);
            if (!plain) {
                return;
            }
            fIndexes.push_back(index);
            // A text that is not a number is no payment: the lookups pass it over.
            paye += SM.TryMyStrToFloat(std::string(montant)).value_or(0);
        });
        std::sort(fIndexes.begin(), fIndexes.end());
        if (!plain || std::adjacent_find(fIndexes.begin(), fIndexes.end()) != fIndexes.end()) {
            return std::nullopt;
        }
        return paye;
    }

    pugi::xml_node fRoot;
    TDebtSnapshot::TClients& fClients;
    TDebtSnapshot::TRestes& fRestes;
    TRepeatedKeys fClientCodes;
    TRepeatedKeys fFactureCodes;
    bool fKnowsRepeats = false;
    // A payment index list, kept from one invoice to the next.
    std::vector<std::string_view> fIndexes;
};

} // namespace

TDebtSnapshot::TDebtSnapshot(const TXMLDBManager& Store, const TDebts& Debts)
    : fStore(Store), fDebts(Debts), fChangeCount(Store.ChangeCount()) {
    TLedgerWalk(Store.RootElement(), fClients, fWalkedRestes).Run();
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
