#pragma once
// Every client's debt and score, and what is left due on every invoice, read in one walk over the
// ledger, for the first client grid, the scores and the reports, which ask for every client in turn;
// for the aged balance as at a day, every client's invoices as they stood at its end as well.
// Through the store that is a few path lookups per invoice and per payment: seconds on a large
// ledger, where the walk reads each element once.
//
// The walk reads the elements those lookups would read, for the clients whose part of the ledger has
// the shape the server writes: one client element per code and one invoice element per number in
// the whole ledger, a key child equal to its attribute, one amount per invoice and per payment, the
// payments of an invoice keyed by distinct indexes, amounts the conversion reads without an error.
// Any other client, and every client once the ledger has changed since the walk, is answered by
// TDebts itself: the answers, and the messages its lookups report, stay exactly its own.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "debts.h"
#include "lformat_unit.h"

class TXMLDBManager;

class TDebtSnapshot {
public:
    // Given a day, the walk also keeps every client's invoices as they stood at its end (the aged
    // balance as at that day asks for them); the other answers are today's either way.
    TDebtSnapshot(const TXMLDBManager& Store, const TDebts& Debts,
                  std::optional<TDateTime> Day = std::nullopt);

    // Whether the ledger holds an invoice number for the client.
    bool HasFactures(const std::string& ClientCode) const;
    double ResteDuSurFacture(const std::string& AFactNum) const;
    double DetteClient(const std::string& ClientCode) const;
    int32_t ScoreClientStrict(const std::string& ClientCode) const;
    // The client's invoices as they stood at the end of the day (TDebts::FacturesAsAt); without a
    // day, as they stand.
    TFacturesAsAt FacturesAsAt(const std::string& ClientCode) const;

    // What is left due on each invoice read plainly, paid ones included, by number.
    using TRestes = std::vector<std::pair<std::string_view, double>>;

    // What the walk keeps of a client.
    struct TClientDebt {
        double Dette = 0;                        // not truncated, as the score compares it
        std::optional<TDateTime> OldestOpenDate; // of the invoices not marked "paye" whose date reads
        bool HasFactures = false;
        TFacturesAsAt FacturesAsAt; // with a day only
    };
    // Keyed by a copy of the code: the grid and the scores ask for every client three times, and a
    // key read in the tree, long after the walk, is a reach into memory the cache no longer holds.
    using TClients = std::unordered_map<std::string, TClientDebt>;

private:
    // The client's walked debt, or none when TDebts must answer.
    const TClientDebt* Walked(const std::string& ClientCode) const;

    const TXMLDBManager& fStore;
    const TDebts& fDebts;
    unsigned long long fChangeCount;
    std::optional<TDateTime> fDay;
    TClients fClients;
    // Keyed by the numbers' texts in the tree, which stay in place while the tree is unchanged: they
    // are read only then.
    TRestes fWalkedRestes;
    // The same, searchable: made at the first search.
    mutable std::unordered_map<std::string_view, double> fRestes;
};
