#pragma once
// Where a client stands in the dunning runs. Its level follows its oldest overdue invoice (due 30
// days after its date) and the reminders already sent: the days past that due date reach levels 1,
// 2 and 3 at the rules' thresholds, but a reminder is never more than one level above the last one
// that still counts, so letters escalate one step at a time. A reminder counts while one of the
// invoices it named is still overdue: a client who paid everything starts again at level 1 with its
// next overdue invoice, and a payment on part of them keeps the level.
#include <optional>
#include <string>
#include <vector>

#include "client_account.h"
#include "lformat_unit.h"
#include "relance_rules.h"

struct TJournalEntry;

// A reminder sent, as the journal remembers it.
struct TSentRelance {
    TDateTime Stamp = 0;
    int Level = 0;
    std::vector<std::string> Factures = {};
};

struct TOverdueFacture {
    std::string Code;
    std::string DateText = "";
    TMontant Reste = {};
};

struct TRelanceState {
    // The level of the reminder to send now; 0 when the client is not to be reminded at all.
    int Level = 0;
    // Whether a reminder goes now: a level, the interval since the last one that counts passed, and
    // none sent to the client this day.
    bool Due = false;
    // The overdue invoices still open with something left due, in ledger order, and their sum.
    std::vector<TOverdueFacture> Overdue = {};
    TMontant OverdueAmount = {};
    // The due date of the oldest of them.
    std::optional<TDateTime> OldestEcheance;
    // The last reminder sent to the client up to now, counted or not.
    std::optional<TSentRelance> LastSent;
};

// Where Account stands at Now, given the reminders Sent to it (any order; those after Now ignored).
TRelanceState RelanceStateOf(const TClientAccount& Account, const std::vector<TSentRelance>& Sent,
                             const TRelanceRules& Rules, TDateTime Now);

// The message of a reminder's journal line: its level, its Message-ID and each invoice with what was
// left due; what SentRelanceOf reads back.
std::string RelanceJournalMessage(int Level, const std::string& MessageId,
                                  const std::vector<TOverdueFacture>& Factures);
// The state the line gives after it: "relance 2".
std::string RelanceJournalState(int Level);
// The reminder of a journal line: none for any other line, or one that does not read.
std::optional<TSentRelance> SentRelanceOf(const TJournalEntry& Entry);
