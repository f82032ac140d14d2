#include "days_to_pay.h"

#include <algorithm>

#include "ledger/debts.h"

namespace {

// The date of the payment that brought the invoice's payments, in date order, to its amount.
std::optional<TDateTime> PaidInFullOn(const TFactureFacts& Facture) {
    std::vector<TPaiementFacts> paiements = Facture.Paiements;
    if (std::any_of(paiements.begin(), paiements.end(), [](const TPaiementFacts& P) { return !P.Date; })) {
        return std::nullopt;
    }
    std::stable_sort(paiements.begin(), paiements.end(),
                     [](const TPaiementFacts& A, const TPaiementFacts& B) { return *A.Date < *B.Date; });
    std::vector<TMontant> paid;
    for (const TPaiementFacts& paiement : paiements) {
        paid.push_back(paiement.Montant);
        if (ResteOf(Facture.Montant, SumOf(paid)) <= TMontant()) {
            return paiement.Date;
        }
    }
    return std::nullopt;
}

} // namespace

TDaysToPay DaysToPayOf(const TClientAccount& Account) {
    TDaysToPay days;
    TMontant weights;
    double weighted = 0;
    for (const TFactureFacts& facture : Account.Factures) {
        const std::optional<TDateTime> paidOn = PaidInFullOn(facture);
        if (facture.Montant <= TMontant() || !facture.Date || !paidOn) {
            continue;
        }
        const double elapsed = *paidOn - *facture.Date;
        // An average of days, weighted: the amounts only weigh, they are never summed in binary.
        weighted += elapsed * facture.Montant.ToDouble();
        weights += facture.Montant;
        if (IsOverdue(*paidOn, *facture.Date)) {
            ++days.PaidLate;
        }
    }
    if (weights > TMontant()) {
        days.AverageDays = weighted / weights.ToDouble();
    }
    return days;
}
