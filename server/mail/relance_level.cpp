/*
 * Works out from a client's account and its past reminders which level applies and whether a
 * reminder goes now, and turns reminders into journal messages and back. The overdue invoices are
 * collected first, because whether a past reminder still counts depends on them.
 * RelanceJournalMessage and SentRelanceOf are two halves of one format and must change together.
 */
#include "relance_level.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "journal/journal_line.h"
#include "journal/ledger_journal.h"
#include "ledger/debts.h"
#include "ledger/open_factures.h"
#include "lstring_manager_unit.h"
#include "reports/report_columns.h"

namespace {

// Gives the due date here, while IsOverdue decides what is overdue; both must rest on the same
// delay.
constexpr int DaysToPay = 30;
// "dd/mm/yyyy hh:nn:ss"
constexpr size_t StampLength = 19;

// Whole days from one moment to another, by calendar day.
int DaysBetween(TDateTime From, TDateTime To) {
    // Times of day are dropped first: from 23:00 to 01:00 the next morning is one day.
    return static_cast<int>(std::floor(To) - std::floor(From));
}

// One shared invoice code is enough; a reminder that names no invoice never counts.
bool StillOverdue(const TSentRelance& Sent, const std::vector<TOverdueFacture>& Overdue) {
    return std::any_of(Sent.Factures.begin(), Sent.Factures.end(), [&](const std::string& Code) {
        return std::any_of(Overdue.begin(), Overdue.end(),
                           [&](const TOverdueFacture& Facture) { return Facture.Code == Code; });
    });
}

// An invoice code in the line's message: the separators of the message written %HH.
std::string Escaped(const std::string& Code) {
    static const char* const hex = "0123456789ABCDEF";
    std::string escaped;
    for (const char c : Code) {
        // "%" is escaped too, so that a code already holding "%3B" comes back unchanged; "A;1" is
        // written "A%3B1".
        if (c == ';' || c == '=' || c == '%') {
            escaped += '%';
            escaped += hex[static_cast<unsigned char>(c) >> 4];
            escaped += hex[static_cast<unsigned char>(c) & 15];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string Unescaped(const std::string& Text) {
    std::string text;
    for (size_t i = 0; i < Text.size(); ++i) {
        // A "%" without two hex digits after it is kept as it stands, so "50%" reads back as
        // "50%".
        if (Text[i] == '%' && i + 2 < Text.size() && std::isxdigit(static_cast<unsigned char>(Text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(Text[i + 2]))) {
            text += static_cast<char>(std::stoi(Text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            text += Text[i];
        }
    }
    return text;
}

} // namespace

TRelanceState RelanceStateOf(const TClientAccount& Account, const std::vector<TSentRelance>& Sent,
                             const TRelanceRules& Rules, TDateTime Now) {
    TRelanceState state;
    std::vector<TMontant> restes;
    for (const TFactureFacts& facture : Account.Factures) {
        if (!IsOpenStatus(facture.Status) || !facture.Date || facture.Reste <= TMontant() ||
            !IsOverdue(Now, *facture.Date)) {
            continue;
        }
        state.Overdue.push_back({.Code = facture.Code, .DateText = facture.DateText, .Reste = facture.Reste});
        restes.push_back(facture.Reste);
        const TDateTime echeance = *facture.Date + DaysToPay;
        state.OldestEcheance = std::min(state.OldestEcheance.value_or(echeance), echeance);
    }
    state.OverdueAmount = SumOf(restes);
    const TSentRelance* counted = nullptr;
    for (const TSentRelance& sent : Sent) {
        if (sent.Stamp > Now) {
            continue;
        }
        // With >=, the later in the list wins between equal stamps, here and for the counted
        // reminder below.
        if (!state.LastSent || sent.Stamp >= state.LastSent->Stamp) {
            state.LastSent = sent;
        }
        if (StillOverdue(sent, state.Overdue) && (counted == nullptr || sent.Stamp >= counted->Stamp)) {
            counted = &sent;
        }
    }
    // A credit elsewhere on the account that covers what is overdue leaves nothing to ask for.
    if (!state.OldestEcheance || Account.Dette <= TMontant()) {
        return state;
    }
    const int daysLate = DaysBetween(*state.OldestEcheance, Now);
    // The thresholds rise, so the number of them passed is the level reached. With 10, 20 and 40,
    // a client 25 days late reaches 2, yet gets level 1 if no earlier reminder counts.
    const int reached = static_cast<int>(std::count_if(Rules.Niveaux.begin(), Rules.Niveaux.end(),
                                                       [daysLate](int Days) { return daysLate >= Days; }));
    const int next = counted == nullptr ? 1 : std::min(counted->Level + 1, TRelanceRules::Levels);
    state.Level = std::min(reached, next);
    // Never two reminders to a client on one day, whatever the first one named.
    const bool sentToday = state.LastSent && DaysBetween(state.LastSent->Stamp, Now) < 1;
    // The interval runs from the last reminder that counts, whereas the one-a-day rule looks at
    // the last one sent, counted or not.
    state.Due = state.Level > 0 && !sentToday &&
                (counted == nullptr || DaysBetween(counted->Stamp, Now) >= Rules.Intervalle);
    return state;
}

std::string RelanceJournalMessage(int Level, const std::string& MessageId,
                                  const std::vector<TOverdueFacture>& Factures) {
    std::string message = "niveau=" + std::to_string(Level) + ";id=" + MessageId;
    for (const TOverdueFacture& facture : Factures) {
        // Only the code is escaped: reading back relies on the amount holding neither ";" nor "=".
        message += ";" + Escaped(facture.Code) + "=" + EurosText(facture.Reste);
    }
    return message;
}

std::string RelanceJournalState(int Level) {
    return "relance " + std::to_string(Level);
}

std::optional<TSentRelance> SentRelanceOf(const TJournalEntry& Entry) {
    if (Entry.Command != TLedgerJournal::RelanceCommand) {
        return std::nullopt;
    }
    // To the second: a stamp may go on with finer parts.
    const std::optional<TDateTime> stamp = TryStrToDateTime(Entry.Stamp.substr(0, StampLength));
    const std::string message = Entry.WholeMessage().value_or(Entry.Message);
    const std::string level = SM.GetField(message, 1, ';');
    // "niveau=" has 7 characters, so a size of 8 means exactly one digit, and the size test must
    // come before level[7] is read. Levels must stay below 10 for this to hold.
    if (!stamp || !level.starts_with("niveau=") || level.size() != 8 || level[7] < '1' ||
        level[7] > '0' + TRelanceRules::Levels) {
        return std::nullopt;
    }
    TSentRelance sent{.Stamp = *stamp, .Level = level[7] - '0'};
    const int count = SM.FieldCount(message, ';');
    // Fields are numbered from 1: the level, the Message-ID, then the invoices from the third on.
    for (int i = 3; i <= count; ++i) {
        const std::string field = SM.GetField(message, i, ';');
        // Cuts off the amount at the last "="; a field without one is kept whole as the code.
        sent.Factures.push_back(Unescaped(field.substr(0, field.rfind('='))));
    }
    return sent;
}
