/*
 * Works out what clients owe by reading amounts, payments and dates from the store on each call.
 * Figures does the reading for one invoice; DetteClient and ScoreClientStrict add up its results
 * over the invoices FacturesNonPayees lets through, and FacturesAsAt asks it for the state at a
 * day. The free functions hold the rules on plain values and read no ledger, so a figure got by
 * another route can follow them too.
 */
#include "debts.h"

#include "ledger_paths.h"
#include "lstring_manager_unit.h"
#include "lxmldbmanager_unit.h"

namespace {
// Payments summing to the invoice amount within this margin leave nothing due: a thousandth.
constexpr TMoney ResteNulMargin = TMoney::FromMillionths(TMoney::Scale / 1000);
constexpr double OverdueDays = 30.0;
} // namespace

TMoney TDebts::ResteDuSurFacture(const std::string& AFactNum) const {
    return Figures(AFactNum, std::nullopt).Reste;
}

TFactureFigures TDebts::Figures(const std::string& AFactNum, std::optional<TDateTime> Day) const {
    const std::string client = fStore.Get(FactureOwnerPath(AFactNum), 1);
    const std::string facture = FacturePath(client, AFactNum);
    TFactureFigures figures;
    figures.Montant = MyStrToMoney(fStore.Get(facture + ".montant_ttc", 1));
    TMoney paye;
    for (const std::string& index : LedgerFields(fStore.Get(PaiementIndexesPath(client, AFactNum), -1))) {
        const std::string paiement = PaiementPath(client, AFactNum, index);
        // With no day the date is not even looked up. A payment dated on Day itself still counts;
        // only a later one is skipped.
        if (Day && IsDatedAfter(TryStrToDate(fStore.Get(paiement + ".date", -1)), *Day)) {
            figures.PaidAfter = true;
            continue;
        }
        const std::string amount = fStore.Get(paiement + ".montant", 1);
        // A payment that is not a number, or none the money reads, is passed over.
        if (const std::optional<TMoney> value = TMoney::FromText(amount)) {
            paye += *value;
        }
    }
    figures.Reste = ResteOf(figures.Montant, paye);
    return figures;
}

TFacturesAsAt TDebts::FacturesAsAt(const std::string& ClientCode, TDateTime Day) const {
    TFacturesAsAt factures;
    for (std::string& code : LedgerFields(fStore.Get(FactureCodesPath(ClientCode), -1))) {
        const std::string facture = FacturePath(ClientCode, code);
        const std::optional<TDateTime> date = TryStrToDate(fStore.Get(facture + ".date", -1));
        if (IsDatedAfter(date, Day)) {
            continue;
        }
        const std::string status = fStore.Get(facture + ".status_comptable", -1);
        const TFactureFigures figures = Figures(code, Day);
        // The code is moved only here, once the paths and Figures have used its text.
        factures.push_back({std::move(code), date, StatusAsAt(status, figures), figures.Reste});
    }
    return factures;
}

std::vector<std::string> TDebts::FacturesNonPayees(const std::string& ClientCode) const {
    std::vector<std::string> factures;
    for (std::string& facture : LedgerFields(fStore.Get(FactureCodesPath(ClientCode), -1))) {
        // The match is exact: an empty status, or any text other than "paye", keeps the invoice
        // among those that count.
        if (fStore.Get(FacturePath(ClientCode, facture) + ".status_comptable", -1) != "paye") {
            factures.push_back(std::move(facture));
        }
    }
    return factures;
}

TMoney TDebts::DetteClient(const std::string& ClientCode) const {
    TMoney total;
    for (const std::string& facture : FacturesNonPayees(ClientCode)) {
        total += ResteDuSurFacture(facture);
    }
    // Cut once, on the sum: two invoices with 0.005 left each give 0.01, where cutting each first
    // would give 0. An overpaid invoice lowers the total: 100 and -30 give 70.
    return total.TruncatedToTheCent();
}

int32_t TDebts::ScoreClientStrict(const std::string& AClientCode) const {
    TMoney dette;
    bool overdue = false;
    const TDateTime now = Now();
    for (const std::string& facture : FacturesNonPayees(AClientCode)) {
        dette += ResteDuSurFacture(facture);
        // An invoice whose date cannot be read takes no part in the age test; its amount still counts.
        const auto date = TryStrToDate(fStore.Get(FacturePath(AClientCode, facture) + ".date", -1));
        overdue = overdue || (date && IsOverdue(now, *date));
    }
    // The debt goes in uncut, unlike DetteClient's: 0.004 left due scores 50 although DetteClient
    // shows 0.
    return ScoreOf(dette, overdue);
}

TMoney ResteOf(TMoney Montant, TMoney Paye) {
    const TMoney reste = Montant - Paye;
    // Both sides are tested, so 0.0005 and -0.0005 become exactly 0, while 0.001 itself is kept.
    // StatusFor's zero test relies on this.
    return reste < ResteNulMargin && -reste < ResteNulMargin ? TMoney() : reste;
}

bool IsDatedAfter(const std::optional<TDateTime>& Date, TDateTime Day) {
    return Date && *Date > Day;
}

// For an amount of 100, -5 gives "surpaye", 0 "paye", 40 "partiel", 100 "due" and 120 null. Zero
// is tested before equality, so an invoice of amount 0 with nothing paid is "paye", not "due".
const char* StatusFor(TMoney Reste, TMoney Montant) {
    if (Reste < TMoney()) {
        return "surpaye";
    }
    if (Reste.IsZero()) {
        return "paye";
    }
    if (Reste < Montant) {
        return "partiel";
    }
    if (Reste == Montant) {
        return "due";
    }
    return nullptr;
}

std::string StatusAsAt(const std::string& Stored, const TFactureFigures& Figures) {
    // An invoice of 100 stored as "paye", whose one payment came after the day, has 100 left at
    // the day and so becomes "due".
    const char* status = Figures.PaidAfter ? StatusFor(Figures.Reste, Figures.Montant) : nullptr;
    return status != nullptr ? status : Stored;
}

TMoney DetteOf(const TFacturesAsAt& Factures) {
    TMoney total;
    for (const TFactureAsAt& facture : Factures) {
        if (facture.Status != "paye") {
            total += facture.Reste;
        }
    }
    return total.TruncatedToTheCent();
}

bool IsOverdue(TDateTime Now, TDateTime FactureDate) {
    // Dates subtract to days with a fraction: exactly 30.0 is not overdue, 30.5 is.
    return Now - FactureDate > OverdueDays;
}

int32_t ScoreOf(TMoney Dette, bool Overdue) {
    // Age outranks the amount: an old invoice gives 100 even when the debt is zero or negative.
    if (Overdue) {
        return 100;
    }
    return Dette > TMoney() ? 50 : 1;
}

std::string RoundedDebtText(TMoney Debt) {
    return std::to_string(Debt.RoundedEuros());
}
