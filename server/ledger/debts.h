#pragma once
// What clients owe, recomputed from the stored payments on every call: the ledger keeps no balance.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lformat_unit.h"
#include "lmoney.h"

class TXMLDBManager;

// What an invoice comes to at the end of a day: the payments dated after it are not yet made.
struct TFactureFigures {
    TMoney Montant;
    TMoney Reste;
    // A payment dated after the day was left out: the stored status may be a later one.
    bool PaidAfter = false;
};

// An invoice as it stood at the end of a day.
struct TFactureAsAt {
    std::string Code;
    // Nothing for a date that does not read.
    std::optional<TDateTime> Date;
    // The stored status, or the one its payments up to the day give when a later one was left out.
    std::string Status;
    TMoney Reste;
};
using TFacturesAsAt = std::vector<TFactureAsAt>;

class TDebts {
public:
    explicit TDebts(TXMLDBManager& Store) : fStore(Store) {}

    // Invoice amount minus the payments that are numbers; exactly 0 within a thousandth.
    TMoney ResteDuSurFacture(const std::string& AFactNum) const;
    // The sum of what is due on every invoice not marked "paye", truncated toward zero to the cent.
    TMoney DetteClient(const std::string& ClientCode) const;
    // 100: an invoice not marked "paye" is more than 30 days old; 50: nothing that old but a positive
    // debt; 1: nothing owed.
    int32_t ScoreClientStrict(const std::string& AClientCode) const;
    static int32_t NormalizeScoreClientStrict(int32_t AScore) { return AScore; }
    // The client's invoices as they stood at the end of Day, in ledger order: those dated after it
    // left out, what is left due on the others without the payments dated after it. An invoice or a
    // payment whose date does not read counts, as it always did.
    TFacturesAsAt FacturesAsAt(const std::string& ClientCode, TDateTime Day) const;

private:
    // The client's invoices whose status is not exactly "paye": the ones that count, in ledger order.
    std::vector<std::string> FacturesNonPayees(const std::string& ClientCode) const;
    // The invoice's figures at the end of Day; with no day, as they stand, payment dates unread.
    TFactureFigures Figures(const std::string& AFactNum, std::optional<TDateTime> Day) const;

    TXMLDBManager& fStore;
};

// The rules a debt follows, for TDebts and for the one-walk snapshot alike.
// What is left due: exactly 0 within a thousandth; an overpayment stays negative.
TMoney ResteOf(TMoney Montant, TMoney Paye);
// Whether an entry dated Date was made after Day: one whose date does not read never was.
bool IsDatedAfter(const std::optional<TDateTime>& Date, TDateTime Day);
// "surpaye", "paye", "partiel" or "due" from what is still due against the invoice amount; null when
// none fits (more due than the amount, as after a negative payment).
const char* StatusFor(TMoney Reste, TMoney Montant);
// The status an invoice had at the end of a day: the stored one, unless a payment made after the day
// was left out; then the one its figures at the day give (the stored one when none fits).
std::string StatusAsAt(const std::string& Stored, const TFactureFigures& Figures);
// What the client owed from its invoices as they stood at a day, counted as DetteClient counts.
TMoney DetteOf(const TFacturesAsAt& Factures);
// An invoice not marked "paye" counts as overdue strictly after 30 days.
bool IsOverdue(TDateTime Now, TDateTime FactureDate);
int32_t ScoreOf(TMoney Dette, bool Overdue);

// A debt rounded to the whole euro, halves to the even neighbour, as the grid and DETTECLIENT show it.
std::string RoundedDebtText(TMoney Debt);
