#pragma once
// Every client's debt and score, what is left due on every invoice and the open invoices the
// statements list, read in one walk over the ledger, for the first client grid, the scores and the
// reports, which ask for every client in turn; for the aged balance as at a day, every client's
// invoices as they stood at its end as well. Through the store that is a few path lookups per
// invoice and per payment: seconds on a large ledger, where the walk reads each element once.
//
// The walk reads the elements those lookups would read (TClientWalk), for the clients whose part of
// the ledger has the shape the server writes. Any other client, and every client once the ledger has
// changed since the walk, is answered by the lookups themselves: the answers, and the messages they
// report, stay exactly their own.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "client_walk.h"
#include "debts.h"
#include "lformat_unit.h"
#include "open_factures.h"

class TXMLDBManager;

class TDebtSnapshot {
public:
    // Given a day, the walk also keeps every client's invoices as they stood at its end (the aged
    // balance as at that day asks for them); the other answers are today's either way.
    TDebtSnapshot(const TXMLDBManager& Store, const TDebts& Debts,
                  std::optional<TDateTime> Day = std::nullopt);
    // Only the clients named, each found by its key instead of a walk over the whole ledger: what the
    // statements of one client or of one country ask.
    TDebtSnapshot(const TXMLDBManager& Store, const TDebts& Debts,
                  const std::vector<std::string>& ClientCodes);

    // Whether the ledger holds an invoice number for the client.
    bool HasFactures(const std::string& ClientCode) const;
    TMoney ResteDuSurFacture(const std::string& AFactNum) const;
    TMoney DetteClient(const std::string& ClientCode) const;
    int32_t ScoreClientStrict(const std::string& ClientCode) const;
    // The client's invoices as they stood at the end of the day (TDebts::FacturesAsAt); without a
    // day, as they stand.
    TFacturesAsAt FacturesAsAt(const std::string& ClientCode) const;
    // The client's open invoices, as OpenFactures gives them; those a statement lists, as
    // ListedFactures gives them.
    std::vector<TOpenFacture> OpenFactures(const std::string& ClientCode) const;
    std::vector<TOpenFacture> ListedFactures(const std::string& ClientCode) const;

    // Keyed by a copy of the code: the grid and the scores ask for every client three times, and a
    // key read in the tree, long after the walk, is a reach into memory the cache no longer holds.
    using TClients = std::unordered_map<std::string, TWalkedClient>;
    using TLedgerOrder = std::vector<const TClients::value_type*>;
    // Every client of the ledger, in ledger order, when the whole walk read each of them plainly, the
    // companies of their open invoices included, and the ledger has not changed since; none otherwise.
    const TLedgerOrder* EveryClient() const;

private:
    // The client's walked debt, or none when TDebts must answer.
    const TWalkedClient* Walked(const std::string& ClientCode) const;

    const TXMLDBManager& fStore;
    const TDebts& fDebts;
    unsigned long long fChangeCount;
    std::optional<TDateTime> fDay;
    TClients fClients;
    TLedgerOrder fOrder;
    bool fEveryClient = false;
    // Keyed by the numbers' texts in the tree, which stay in place while the tree is unchanged: they
    // are read only then.
    TWalkedRestes fWalkedRestes;
    // The same, searchable: made at the first search.
    mutable std::unordered_map<std::string_view, TMoney> fRestes;
};
