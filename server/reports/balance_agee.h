#pragma once
// The aged receivables as at a date, as they stood at the end of that day: what every client then
// indebted owed on its invoices then open ("due" and "partiel"), split by how many days past its due
// date (invoice date + 30 days) each invoice was. Invoices dated after the day are left out, payments
// dated after it not subtracted. An invoice whose date cannot be read gets a column of its own,
// never a guessed age.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ledger/debts.h"
#include "lformat_unit.h"

class TClientBase;
class TXMLDBManager;

enum EAgeColumn : size_t {
    acNotYetDue,
    ac1To30,
    ac31To60,
    ac61To90,
    acOver90,
    acUnreadableDate,
    AgeColumnCount
};

// The heading of each column, in column order.
extern const std::array<const char*, AgeColumnCount> AgeColumnTitles;

// The column of an invoice Days days past its due date (0 or less: not yet due).
EAgeColumn AgeColumnOf(int Days);

struct TAgedAmounts {
    std::array<TMoney, AgeColumnCount> Columns{};

    TMoney Total() const;
    TAgedAmounts& operator+=(const TAgedAmounts& Other);
};

struct TAgedClient {
    std::string Code;
    // Reduced as the client grid shows it.
    std::string Societe;
    // The client's country pays in FCFA: its amounts are shown in FCFA as well.
    bool FCFA = false;
    TAgedAmounts Euros;
};

struct TAgedBalance {
    TDateTime AsAt = 0;
    // Largest total first; equal totals in ledger order.
    std::vector<TAgedClient> Clients;
    TAgedAmounts Totals;
};

class TBalanceAgee {
public:
    // The client base gives the company and the country; a client it does not know shows the
    // company written on its invoices.
    TBalanceAgee(const TXMLDBManager& Store, const TDebts& Debts, const TClientBase& Clients)
        : fStore(Store), fDebts(Debts), fClients(Clients) {}

    // As at the day of AsAt (its time of day is ignored).
    TAgedBalance Build(TDateTime AsAt) const;

private:
    TAgedClient AgedClient(const std::string& Code, TDateTime Day, const TFacturesAsAt& Factures) const;

    const TXMLDBManager& fStore;
    const TDebts& fDebts;
    const TClientBase& fClients;
};

// "Balance agee au dd/mm/yyyy": the heading of the balance's table and chart.
std::string BalanceAgeeTitle(const TAgedBalance& Balance);

// The day of a balance written exactly jj/mm/aaaa; nothing for any other text.
std::optional<TDateTime> AsAtDate(const std::string& Text);

// An amount as the grids write it: a decimal comma and at most two decimals.
std::string AgedAmountText(TMoney Euros);

// The workstation's field list: per client code;company;the six columns;total, then the record
// TOTAL;;the column totals;grand total.
std::string BalanceAgeeFields(const TAgedBalance& Balance);
