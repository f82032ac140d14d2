#include "client_walk.h"

#include <algorithm>
#include <array>
#include <string>

#include "lstring_manager_unit.h"
#include "lxml_path.h"
#include "open_factures.h"

namespace {

std::string_view Trimmed(std::string_view Text, char Sep) {
    const size_t first = Text.find_first_not_of(Sep);
    if (first == std::string_view::npos) {
        return {};
    }
    return Text.substr(first, Text.find_last_not_of(Sep) - first + 1);
}

// An answer a lookup expecting one field reads without a warning.
bool IsSingleField(std::string_view Answer) {
    return !Answer.empty() && Answer.find(';') == std::string_view::npos;
}

bool AttributeIs(pugi::xml_attribute Attribute, std::string_view Value) {
    return Attribute && Attribute.value() == Value;
}

// An invoice amount, or none when the lookups would not read it plainly.
std::optional<TMoney> Montant(std::string_view Answer) {
    return IsSingleField(Answer) ? TMoney::FromText(Answer) : std::nullopt;
}

} // namespace

// What a path's last step gathers under one element, for several names in one pass over its
// children: per name, the text of each child so called holding exactly one node, each after a ';'.
// Nearly always one child answers a name, and its text is read where it lies in the tree; the list
// is written out only for a name that several children answer.
template <size_t N> class TClientWalk::TFields {
public:
    TFields(pugi::xml_node Element, const std::array<const char*, N>& Names) {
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
    // The same, when a lookup expecting one field would read it without a warning.
    std::optional<std::string_view> Single(size_t I) const {
        const std::string_view answer = Answer(I);
        return IsSingleField(answer) ? std::optional(answer) : std::nullopt;
    }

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

namespace {

// The fields of an invoice the walk reads, in the order of these names.
constexpr std::array<const char*, 5> FactureFieldNames = {"code", "status_comptable", "montant_ttc", "date",
                                                          "societe"};
constexpr size_t FieldCode = 0;
constexpr size_t FieldStatus = 1;
constexpr size_t FieldMontant = 2;
constexpr size_t FieldDate = 3;
constexpr size_t FieldSociete = 4;

} // namespace

std::optional<TWalkedClient> TClientWalk::Read(pugi::xml_node Client, TWalkedRestes& Restes) {
    const pugi::xml_attribute clientAttribute = Client.attribute("code");
    const std::string_view clientCode = TFields<1>(Client, {"code"}).Key(0);
    if (clientCode.empty() || !AttributeIs(clientAttribute, clientCode) || fClientRepeats(clientCode)) {
        if (fSeen) {
            ForEachGrouped(Client, "factures", "facture", fSeen);
        }
        return std::nullopt;
    }
    TWalkedClient debt;
    bool plain = true;
    std::optional<std::vector<TWalkedFacture>> open(std::in_place);
    ForEachGrouped(Client, "factures", "facture", [&](pugi::xml_node facture) {
        const pugi::xml_attribute attribute = facture.attribute("code");
        if (fSeen) {
            fSeen(facture);
        }
        debt.HasFactures = true;
        const TFields fields(facture, FactureFieldNames);
        const std::string_view code = fields.Key(FieldCode);
        const bool keyed = !code.empty() && AttributeIs(attribute, code) && !fFactureRepeats(code);
        const std::optional<TMoney> montant = keyed ? Montant(fields.Answer(FieldMontant)) : std::nullopt;
        const std::optional<TPaid> paid = montant ? Paid(facture) : std::nullopt;
        // What is left due, when the invoice's figures read plainly.
        const bool read = paid.has_value();
        const TMoney reste = read ? ResteOf(*montant, paid->All) : TMoney();
        if (read) {
            Restes.emplace_back(attribute.value(), reste);
        }
        if (fDay && plain) {
            plain = keyed && AddAsAt(code, fields, montant, paid, debt.FacturesAsAt);
        }
        const std::string_view status = fields.Answer(FieldStatus);
        if (open && !IsSingleField(status)) {
            open.reset();
        }
        if (open && IsListedStatus(status)) {
            const std::optional<std::string_view> date = fields.Single(FieldDate);
            const std::optional<std::string_view> montantText = fields.Single(FieldMontant);
            if (read && date && montantText) {
                open->push_back({code, status, *date, *montantText, fields.Single(FieldSociete), reste});
            } else {
                open.reset();
            }
        }
        // A paid invoice takes no part in the debt, but its number is in the list the debt reads.
        if (keyed && status == "paye") {
            return;
        }
        plain = plain && read;
        if (!plain) {
            return;
        }
        debt.Dette += reste;
        if (const std::optional<TDateTime> date = TryStrToDate(std::string(fields.Answer(FieldDate)))) {
            debt.OldestOpenDate = std::min(debt.OldestOpenDate.value_or(*date), *date);
        }
    });
    if (!plain) {
        return std::nullopt;
    }
    debt.Open = std::move(open);
    return debt;
}

// Adds the invoice as it stood at the day, unless dated after it; false when the lookups would not
// read its figures plainly.
bool TClientWalk::AddAsAt(std::string_view Code, const TFields<5>& Fields, std::optional<TMoney> Montant,
                          const std::optional<TPaid>& Paid, TFacturesAsAt& Factures) const {
    const std::optional<TDateTime> date = TryStrToDate(std::string(Fields.Answer(FieldDate)));
    if (IsDatedAfter(date, *fDay)) {
        return true;
    }
    if (!Paid) {
        return false;
    }
    const TFactureFigures figures{*Montant, ResteOf(*Montant, Paid->UpToDay), Paid->After};
    Factures.push_back({std::string(Code), date, StatusAsAt(std::string(Fields.Answer(FieldStatus)), figures),
                        figures.Reste});
    return true;
}

// What is paid on an invoice, read as the lookups by payment index would; none when they would not
// give it plainly (an index missing, repeated or unlike its attribute, an amount counted twice).
std::optional<TClientWalk::TPaid> TClientWalk::Paid(pugi::xml_node Facture) {
    fIndexes.clear();
    TPaid paid;
    bool plain = true;
    ForEachGrouped(Facture, "paiements", "paiement", [&](pugi::xml_node paiement) {
        const TFields fields(paiement, std::array{"index", "montant", "date"});
        const std::string_view index = fields.Key(0);
        const std::string_view montant = fields.Answer(1);
        plain = plain && !index.empty() && AttributeIs(paiement.attribute("index"), index) &&
                IsSingleField(montant);
        if (!plain) {
            return;
        }
        fIndexes.push_back(index);
        // A text that is not a number is no payment: the lookups pass it over.
        const TMoney amount = TMoney::FromText(montant).value_or(TMoney());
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
