#pragma once
// One client's part of the ledger read in one walk over its element: what TDebts computes of it and
// what the statements list, each read only where the lookups would read it plainly, so that a
// reader can answer from the walk exactly as the lookups would, and leave the rest to them.
//
// Plainly means the shape the server writes: one key child equal to the element's attribute, a key
// that no other element of the ledger carries, one amount per invoice and per payment, the payments
// of an invoice keyed by distinct indexes, amounts the conversion reads without an error; and for
// what a statement lists, one status per invoice, one date, amount and company per open invoice.
#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <string_view>
#include <utility>
#include <vector>

#include "debts.h"
#include "lformat_unit.h"
#include "lmoney.h"

// An invoice a statement lists ("partiel", "due" or "surpaye"); the texts lie in the tree and stay
// valid while it is unchanged.
struct TWalkedFacture {
    std::string_view Code;
    std::string_view Status;
    std::string_view Date;
    std::string_view Montant;
    // None when the invoice's company is not one field (a lookup of it would warn).
    std::optional<std::string_view> Societe;
    TMoney Reste;
};

// What the walk keeps of a client.
struct TWalkedClient {
    TMoney Dette;                            // not truncated, as the score compares it
    std::optional<TDateTime> OldestOpenDate; // of the invoices not marked "paye" whose date reads
    bool HasFactures = false;
    TFacturesAsAt FacturesAsAt; // with a day only
    // The invoices a statement lists (IsListedStatus), in ledger order; none when a lookup of theirs
    // would not read plainly.
    std::optional<std::vector<TWalkedFacture>> Open;
};

// What is left due on each invoice read plainly, paid ones included, by number (a text of the tree).
using TWalkedRestes = std::vector<std::pair<std::string_view, TMoney>>;

class TClientWalk {
public:
    // Whether another element of the ledger carries the same key.
    using TRepeats = std::function<bool(std::string_view Key)>;
    // Told of every invoice element met, keyed or not.
    using TSeen = std::function<void(pugi::xml_node Facture)>;

    // Given a day, the walk also keeps the client's invoices as they stood at its end.
    TClientWalk(std::optional<TDateTime> Day, TRepeats ClientRepeats, TRepeats FactureRepeats,
                TSeen Seen = nullptr)
        : fDay(Day), fClientRepeats(std::move(ClientRepeats)), fFactureRepeats(std::move(FactureRepeats)),
          fSeen(std::move(Seen)) {}

    // The client as TDebts would compute it, or none when its lookups would not read it plainly;
    // what is left due on each of its invoices read plainly goes to Restes either way.
    std::optional<TWalkedClient> Read(pugi::xml_node Client, TWalkedRestes& Restes);

private:
    // What is paid on an invoice: in all, and without the payments dated after the day.
    struct TPaid {
        TMoney All;
        TMoney UpToDay;
        bool After = false;
    };
    template <size_t N> class TFields;

    bool AddAsAt(std::string_view Code, const TFields<5>& Fields, std::optional<TMoney> Montant,
                 const std::optional<TPaid>& Paid, TFacturesAsAt& Factures) const;
    std::optional<TPaid> Paid(pugi::xml_node Facture);

    std::optional<TDateTime> fDay;
    TRepeats fClientRepeats;
    TRepeats fFactureRepeats;
    TSeen fSeen;
    // A payment index list, kept from one invoice to the next.
    std::vector<std::string_view> fIndexes;
};

// Names are compared inline: most children differ from the wanted name at the first character, and
// a walk compares every child of every invoice and payment with each name it reads.
inline bool NameIs(const char* Name, const char* Wanted) {
    while (*Name != 0 && *Name == *Wanted) {
        ++Name;
        ++Wanted;
    }
    return *Name == *Wanted;
}

template <typename TVisit> void ForEachChild(pugi::xml_node Parent, const char* Name, TVisit Visit) {
    for (pugi::xml_node child = Parent.first_child(); child; child = child.next_sibling()) {
        if (NameIs(child.name(), Name) && child.type() == pugi::node_element) {
            Visit(child);
        }
    }
}

// Parent's grandchildren called Name under its children called Group, in document order: the
// clients of the ledger, a client's invoices, an invoice's payments.
template <typename TVisit>
void ForEachGrouped(pugi::xml_node Parent, const char* Group, const char* Name, TVisit Visit) {
    ForEachChild(Parent, Group, [&](pugi::xml_node group) { ForEachChild(group, Name, Visit); });
}
