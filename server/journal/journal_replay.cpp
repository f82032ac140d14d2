#include "journal_replay.h"

#include <optional>

#include "backups/ledger_backups.h"
#include "journal/ledger_journal.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"
#include "server_parts.h"
#include "tools/ledger_restore.h"
#include "tools/purge_sans_code.h"

namespace {

// How a refusal names a line: its time, its command and its message's first bytes.
std::string Named(const TJournalEntry& Entry) {
    return "la ligne du " + Entry.Stamp + " " + Entry.Command + " " + QuotedJournalText(Entry.Message);
}

} // namespace

TJournalSpan ChangesAfterBackup(const std::vector<std::string>& Lines, const std::string& BackupName,
                                TDateTime BackupTaken, TDateTime Moment) {
    size_t next = 0;
    bool found = false;
    std::optional<TJournalEntry> first;
    for (; next < Lines.size() && !found; ++next) {
        const std::optional<TJournalEntry> entry = ParseJournalLine(Lines[next]);
        if (entry && !first) {
            first = entry;
        }
        found = entry && entry->Command == TLedgerBackups::JournalCommand && entry->Message == BackupName;
    }
    if (!found) {
        const std::optional<TDateTime> start = first ? TryStrToDateTime(first->Stamp) : std::nullopt;
        if (start && *start > BackupTaken) {
            return {.Refusal = "le journal commence le " + first->Stamp + ", apres la sauvegarde " +
                               BackupName +
                               " : les lignes qui la suivaient ont ete effacees (rotation du journal)"};
        }
        return {.Refusal = "la sauvegarde " + BackupName +
                           " n'a pas sa ligne dans le journal : il ne dit pas quels changements la suivent"};
    }
    TJournalSpan span;
    for (; next < Lines.size(); ++next) {
        const std::optional<TJournalEntry> entry = ParseJournalLine(Lines[next]);
        const std::optional<TDateTime> stamp = entry ? TryStrToDateTime(entry->Stamp) : std::nullopt;
        if (!stamp) {
            return {.Refusal = "ligne " + std::to_string(next + 1) +
                               " du journal illisible : " + QuotedJournalText(MessageExcerpt(Lines[next]))};
        }
        if (*stamp > Moment) {
            break;
        }
        // A backup's line and a reminder sent change nothing in the ledger: nothing to make again.
        if (entry->Command == TLedgerBackups::JournalCommand ||
            entry->Command == TLedgerJournal::RelanceCommand) {
            continue;
        }
        if (entry->Command == TLedgerRestore::JournalCommand) {
            return {.Refusal = "le registre a ete restaure le " + entry->Stamp + " entre la sauvegarde " +
                               BackupName + " et ce moment"};
        }
        span.Changes.push_back(*entry);
    }
    return span;
}

TJournalReplay::TJournalReplay(TServerParts& Parts) : fParts(Parts) {}

std::string TJournalReplay::Replay(const TJournalEntry& Entry) {
    if (Entry.Command == TPurgeSansCode::JournalCommand) {
        if (!TPurgeSansCode::ReplayRemoval(fParts.PaiementsXMLDBMgr, Entry.Facture, Entry.Client)) {
            return Named(Entry) + " ne se rejoue pas : ce qu'elle supprime n'est pas dans le registre";
        }
        return "";
    }
    return ReplayCommand(Entry);
}

std::string TJournalReplay::ReplayCommand(const TJournalEntry& Entry) {
    const std::optional<std::string> message = Entry.WholeMessage();
    if (!message) {
        return Named(Entry) + " ne garde que le debut de son message : elle ne se rejoue pas";
    }
    const TCommand* command = FindCommand(fParts.Commands, Entry.Command, *message);
    if (command == nullptr || command->Changes == TChangeSubject::None) {
        return Named(Entry) + " n'est pas un changement que le serveur sait refaire";
    }
    const TJournalSnapshot before = fParts.Journal.Observe(command->Changes, SM.GetField(*message, 1, ';'));
    if (before.State != Entry.Avant) {
        return "il manque des changements au journal avant " + Named(Entry) + " : elle part de l'etat " +
               QuotedJournalText(Entry.Avant) + ", le registre rejoue est a l'etat " +
               QuotedJournalText(before.State);
    }
    command->Operation(*message);
    const TJournalSnapshot after = fParts.Journal.Observe(command->Changes, before.Key);
    const std::string state = fParts.Journal.StateAfter(before, after);
    if (after.ChangeCount == before.ChangeCount || state != Entry.Apres) {
        return Named(Entry) + " ne se rejoue pas a l'identique : elle donne l'etat " +
               QuotedJournalText(state) + " au lieu de " + QuotedJournalText(Entry.Apres);
    }
    return "";
}
