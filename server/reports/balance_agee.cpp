/*
 * Computes the aged balance and writes it as text fields. Build cuts the date to its day, takes a
 * snapshot of the debts at it, and has AgedClient spread each indebted client's open invoices over
 * the age columns. The totals are summed from the clients kept, which are then sorted. EAgeColumn
 * indexes the amounts, and both the titles and the written fields follow its order.
 */
#include "balance_agee.h"

#include <algorithm>
#include <cmath>

#include "client_base.h"
#include "ledger/debt_snapshot.h"
#include "ledger/debts.h"
#include "ledger/ledger_paths.h"
#include "ledger/open_factures.h"
#include "lgive_way.h"
#include "lstring_manager_unit.h"
#include "ltypes_unit.h"
#include "lutils_unit.h"
#include "lxmldbmanager_unit.h"

namespace {

// Fields of a client data line.
constexpr int DataSociete = 1;
constexpr int DataPays = 4;

// The columns each end with ';' but the total does not, so the caller decides what follows it.
std::string AmountFields(const TAgedAmounts& Amounts) {
    std::string fields;
    for (const TMoney amount : Amounts.Columns) {
        fields += AgedAmountText(amount) + ';';
    }
    return fields + AgedAmountText(Amounts.Total());
}

} // namespace

// Must stay in the order of EAgeColumn; a title too few would still compile and leave a null
// pointer at the end.
const std::array<const char*, AgeColumnCount> AgeColumnTitles = {
    "non echu", "1 a 30 j", "31 a 60 j", "61 a 90 j", "plus de 90 j", "date illisible"};

// Upper bounds belong to their column: 30 days give ac1To30, 31 give ac31To60, 90 give ac61To90
// and 91 give acOver90.
EAgeColumn AgeColumnOf(int Days) {
    if (Days <= 0) {
        return acNotYetDue;
    }
    if (Days <= 30) {
        return ac1To30;
    }
    if (Days <= 60) {
        return ac31To60;
    }
    return Days <= 90 ? ac61To90 : acOver90;
}

TMoney TAgedAmounts::Total() const {
    TMoney total;
    for (const TMoney amount : Columns) {
        total += amount;
    }
    return total;
}

TAgedAmounts& TAgedAmounts::operator+=(const TAgedAmounts& Other) {
    for (size_t i = 0; i < AgeColumnCount; ++i) {
        Columns[i] += Other.Columns[i];
    }
    return *this;
}

std::string BalanceAgeeTitle(const TAgedBalance& Balance) {
    return "Balance agee au " + DateToStr(Balance.AsAt);
}

std::optional<TDateTime> AsAtDate(const std::string& Text) {
    const std::optional<TDateTime> date = TryStrToDate(Text);
    // The reader also takes one-digit days and short years, which would give a day of another century.
    if (!date || DateToStr(*date) != Text) {
        return std::nullopt;
    }
    return date;
}

std::string AgedAmountText(TMoney Euros) {
    return Euros.Text(2);
}

TAgedClient TBalanceAgee::AgedClient(const std::string& Code, TDateTime Day,
                                     const TFacturesAsAt& Factures) const {
    TAgedClient client;
    client.Code = Code;
    const TFactureAsAt* firstOpen = nullptr;
    for (const TFactureAsAt& facture : Factures) {
        if (!IsOpenStatus(facture.Status)) {
            continue;
        }
        // Remembers the first open invoice, whose company name serves below when the client base
        // does not know the client.
        firstOpen = firstOpen != nullptr ? firstOpen : &facture;
        // Day is already a whole day and the due date is floored, so the difference counts whole
        // days: an invoice due on Day itself gives 0 and is not yet due, one due 31 days before
        // falls in ac31To60.
        const EAgeColumn column =
            facture.Date
                ? AgeColumnOf(static_cast<int>(Day - std::floor(GetEcheance(*facture.Date, "30jours"))))
                : acUnreadableDate;
        client.Euros.Columns[column] += facture.Reste;
    }
    if (fClients.ClientsData().KeyExist(Code)) {
        const std::string data = fClients.ClientsData().GetValue(Code);
        client.Societe = SM.GetField(data, DataSociete, ';');
        client.FCFA = SM.IsAPaysWithFCFA(SM.GetField(data, DataPays, ';'));
    } else if (firstOpen != nullptr) {
        // The country is unknown here, so FCFA stays false.
        client.Societe = fStore.Get(FacturePath(Code, firstOpen->Code) + ".societe", 1);
    }
    client.Societe = SM.ReducePharmacyName(client.Societe);
    return client;
}

TAgedBalance TBalanceAgee::Build(TDateTime AsAt) const {
    TAgedBalance balance;
    balance.AsAt = std::floor(AsAt);
    // The receivables as they stood that day: what was invoiced and paid after it is left out.
    const TDebtSnapshot debts(fStore, fDebts, balance.AsAt);
    for (const std::string& code : LedgerFields(fStore.Get("clients.client.code", -1))) {
        GiveWay();
        const TFacturesAsAt factures = debts.FacturesAsAt(code);
        // Clients who owed nothing, or less than nothing, get no row. Since the totals are added
        // from the row just stored, they match the rows listed.
        if (DetteOf(factures) > TMoney()) {
            balance.Clients.push_back(AgedClient(code, balance.AsAt, factures));
            balance.Totals += balance.Clients.back().Euros;
        }
    }
    std::stable_sort(
        balance.Clients.begin(), balance.Clients.end(),
        [](const TAgedClient& A, const TAgedClient& B) { return A.Euros.Total() > B.Euros.Total(); });
    return balance;
}

// Each record has nine fields: code, company, six columns and total. TOTAL keeps an empty company
// field so that its amounts stand at the same places as a client's.
std::string BalanceAgeeFields(const TAgedBalance& Balance) {
    std::string fields;
    for (const TAgedClient& client : Balance.Clients) {
        fields += client.Code + ';' + client.Societe + ';' + AmountFields(client.Euros) + ';';
    }
    return fields + "TOTAL;;" + AmountFields(Balance.Totals);
}
