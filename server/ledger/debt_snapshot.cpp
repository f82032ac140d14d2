#include "debt_snapshot.h"

#include <algorithm>
#include <array>
#include <limits>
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

bool AttributeIs(pugi::xml_attribute Attribute, std::string_view Value) {
    return Attribute && Attribute.value() == Value;
}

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
                TDebtSnapshot::TRestes& Restes)
        : fRoot(Root), fDay(Day), fClients(Clients), fRestes(Restes) {}

    void Run() {
        Walk(true);
        fClientCodes.Seal();
        fFactureCodes.Seal();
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
            const pugi::xml_attribute attribute = client.attribute("code");
            if (GatherKeys) {
                fClientCodes.Add(attribute);
            }
            const std::string_view code = TChildFields(client, std::array{"code"}).Key(0);
            if (code.empty() || !AttributeIs(attribute, code) || Repeats(fClientCodes, code)) {
                if (GatherKeys) {
                    ForEachGrouped(client, "factures", "facture", [&](pugi::xml_node facture) {
                        fFactureCodes.Add(facture.attribute("code"));
                    });
                }
                return;
            }
            if (std::optional<TDebtSnapshot::TClientDebt> debt = Client(client, GatherKeys)) {
                fClients.emplace(attribute.value(), std::move(*debt));
            }
        });
    }

    bool Repeats(const TRepeatedKeys& Keys, std::string_view Key) const {
        return fKnowsRepeats && Keys.Repeats(Key);
    }

    // What is paid on an invoice: in all, and without the payments dated after the day.
    struct TPaid {
        double All = 0;
        double UpToDay = 0;
        bool After = false;
    };

    // Client's debt as TDebts would compute it, or none when its lookups would not read it plainly;
    // what is left due on each of its invoices read plainly goes to the restes. With a day, its
    // invoices as they stood then too, or none when the lookups would not read those plainly.
    std::optional<TDebtSnapshot::TClientDebt> Client(pugi::xml_node Client, bool GatherKeys) {
        TDebtSnapshot::TClientDebt debt;
        bool plain = true;
        ForEachGrouped(Client, "factures", "facture", [&](pugi::xml_node facture) {
            const pugi::xml_attribute attribute = facture.attribute("code");
            if (GatherKeys) {
                fFactureCodes.Add(attribute);
            }
            debt.HasFactures = true;
            const TChildFields fields(facture, std::array{"code", "status_comptable", "montant_ttc", "date"});
            const std::string_view code = fields.Key(0);
            const bool keyed = !code.empty() && AttributeIs(attribute, code) && !Repeats(fFactureCodes, code);
            const std::optional<double> montant = keyed ? Montant(fields.Answer(2)) : std::nullopt;
            const std::optional<TPaid> paid = montant ? Paid(facture) : std::nullopt;
            const std::optional<double> reste =
                paid ? std::optional(ResteOf(*montant, paid->All)) : std::nullopt;
            if (reste) {
                fRestes.emplace_back(attribute.value(), *reste);
            }
            if (fDay && plain) {
                plain = keyed && AddAsAt(code, fields, montant, paid, debt.FacturesAsAt);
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

    // An invoice amount, or none when the lookups would not read it plainly.
    static std::optional<double> Montant(std::string_view Answer) {
        return IsSingleField(Answer) ? SM.TryMyStrToFloat(std::string(Answer)) : std::nullopt;
    }

    // Adds the invoice as it stood at the day, unless dated after it; false when the lookups would not
    // read its figures plainly.
    bool AddAsAt(std::string_view Code, const TChildFields<4>& Fields, std::optional<double> Montant,
                 const std::optional<TPaid>& Paid, TFacturesAsAt& Factures) const {
        const std::optional<TDateTime> date = TryStrToDate(std::string(Fields.Answer(3)));
        if (IsDatedAfter(date, *fDay)) {
            return true;
        }
        if (!Paid) {
            return false;
        }
        const TFactureFigures figures{*Montant, ResteOf(*Montant, Paid->UpToDay), Paid->After};
        Factures.push_back(
            {std::string(Code), date, StatusAsAt(std::string(Fields.Answer(1)), figures), figures.Reste});
        return true;
    }

    // What is paid on an invoice, read as the lookups by payment index would; none when they would
    // not give it plainly (an index missing, repeated or unlike its attribute, an amount counted
    // twice).
    std::optional<TPaid> Paid(pugi::xml_node Facture) {
        fIndexes.clear();
        TPaid paid;
        bool plain = true;
        ForEachGrouped(Facture, "paiements", "paiement", [&](pugi::xml_node paiement) {
            const TChildFields fields(paiement, std::array{"index", "montant", "date"});
            const std::string_view index = fields.Key(0);
            const std::string_view montant = fields.Answer(1);
            plain = plain && !index.empty() && AttributeIs(paiement.attribute("index"), index) &&
                    IsSingleField(montant);
            if (!plain) {
                return;
            }
            fIndexes.push_back(index);
            // A text that is not a number is no payment: the lookups pass it over.
            const double amount = SM.TryMyStrToFloat(std::string(montant)).value_or(0);
            paid.All += amount;
            // Payment dates are read only for a day: the grid and the scores never need them.
            if (fDay && IsDatedAfter(TryStrToDate(std::string(fields.Answer(2))), *fDay)) {
                paid.After = true;
            } else {
                paid.UpToDay += amount;
            }
        });
        std::sort(fIndexes.begin(), fIndexes.end());
        if (!plain || std::adjacent_find(fIndexes.begin(), fIndexes.end()) != fIndexes.end()) {
            return std::nullopt;
        }
        return paid;
    }

    pugi::xml_node fRoot;
    std::optional<TDateTime> fDay;
    TDebtSnapshot::TClients& fClients;
    TDebtSnapshot::TRestes& fRestes;
    TRepeatedKeys fClientCodes;
    TRepeatedKeys fFactureCodes;
    bool fKnowsRepeats = false;
    // A payment index list, kept from one invoice to the next.
    std::vector<std::string_view> fIndexes;
};

} // namespace

TDebtSnapshot::TDebtSnapshot(const TXMLDBManager& Store, const TDebts& Debts, std::optional<TDateTime> Day)
    : fStore(Store), fDebts(Debts), fChangeCount(Store.ChangeCount()), fDay(Day) {
    TLedgerWalk(Store.RootElement(), Day, fClients, fWalkedRestes).Run();
}

TFacturesAsAt TDebtSnapshot::FacturesAsAt(const std::string& ClientCode) const {
    const TClientDebt* walked = fDay ? Walked(ClientCode) : nullptr;
    // Without a day nothing is dated after it.
    return walked
               ? walked->FacturesAsAt
               : fDebts.FacturesAsAt(ClientCode, fDay.value_or(std::numeric_limits<TDateTime>::infinity()));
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
