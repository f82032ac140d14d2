/*
 * Picks out of the journal the changes that follow a backup, then makes them again one by one on
 * that backup's ledger. ChangesAfterBackup only reads lines: it returns the changes with the
 * checksums to meet on the way, and the reason when the journal stops being enough. TJournalReplay
 * then takes one entry at a time, applies it, saves it and compares the file with what the line
 * recorded. Its methods answer with a text, where empty means success. Entries must be replayed in
 * the order of the span, since each is checked against the state left by those before it.
 */
#include "journal_replay.h"

#include <algorithm>
#include <optional>

#include "backups/ledger_backups.h"
#include "journal/ledger_found_different.h"
#include "journal/ledger_journal.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"
#include "server_parts.h"
#include "tools/ledger_restore.h"
#include "tools/purge_sans_code.h"

namespace {

// Index counts from 0 and the text from 1: index 4 is named "ligne 5". The excerpt is quoted so
// that a damaged line cannot break the message.
std::string Unreadable(const std::vector<std::string>& Lines, size_t Index) {
    return "ligne " + std::to_string(Index + 1) +
           " du journal illisible : " + QuotedJournalText(MessageExcerpt(Lines[Index]));
}

// Where the lines after the backup begin: at the first line numbered after the last one its ledger
// holds (what came before, even damaged or rotated away, is in the backup), or, for a backup line
// written before lines were numbered, after the backup's own line.
size_t SpanStart(const std::vector<std::optional<TJournalEntry>>& Entries, size_t BackupLine,
                 std::optional<unsigned long long> Held) {
    if (!Held) {
        return BackupLine + 1;
    }
    // Lines that are unreadable or unnumbered cannot be compared and are passed over. With 41
    // held, the search stops at the first number above 41; if that is 43, the caller's sequence
    // check reports the gap. The place found may come before the backup's own line, when changes
    // were journaled while the copy was being made. With no such line the result is the size of
    // Entries, and the caller's loop does not run.
    const auto first = std::find_if(Entries.begin(), Entries.end(), [Held](const auto& Entry) {
        return Entry && Entry->Numero && *Entry->Numero > *Held;
    });
    return static_cast<size_t>(first - Entries.begin());
}

// Moves the span out with its reason, so the changes gathered before the break are still returned.
// The caller must not use its Span afterwards.
TJournalSpan Broken(TJournalSpan& Span, std::string Why) {
    Span.Break = std::move(Why);
    return std::move(Span);
}

} // namespace

std::string NamedLine(const TJournalEntry& Entry) {
    return "la ligne du " + Entry.Stamp + " " + Entry.Command + " " + QuotedJournalText(Entry.Message);
}

// A first pass parses the lines and finds the backup's own; a second walks from the first line the
// backup does not hold until the moment is passed or the proof breaks.
TJournalSpan ChangesAfterBackup(const std::vector<std::string>& Lines, const std::string& BackupName,
                                TDateTime BackupTaken, TMilliseconds Moment) {
    std::vector<std::optional<TJournalEntry>> entries;
    std::optional<size_t> backupLine;
    for (size_t i = 0; i < Lines.size(); ++i) {
        // An unreadable line keeps an empty place, so that entries and Lines share the same
        // indices.
        entries.push_back(ParseJournalLine(Lines[i]));
        const std::optional<TJournalEntry>& entry = entries.back();
        if (entry && entry->Command == TLedgerBackups::JournalCommand && entry->Message == BackupName) {
            // No early exit: if the name appears more than once, the last line counts.
            backupLine = i;
        }
    }
    if (!backupLine) {
        const auto first =
            std::find_if(entries.begin(), entries.end(), [](const auto& E) { return E.has_value(); });
        // The first 19 characters are the stamp down to the second, without its milliseconds.
        const std::optional<TDateTime> start =
            first != entries.end() ? TryStrToDateTime((*first)->Stamp.substr(0, 19)) : std::nullopt;
        if (start && *start > BackupTaken) {
            return {.Refusal = "le journal commence le " + (*first)->Stamp + ", apres la sauvegarde " +
                               BackupName +
                               " : les lignes qui la suivaient ont ete effacees (rotation du journal)"};
        }
        return {.Refusal = "la sauvegarde " + BackupName +
                           " n'a pas sa ligne dans le journal : il ne dit pas quels changements la suivent"};
    }
    const TJournalEntry& backup = *entries[*backupLine];
    // A backup line keeps in Avant the last journal line its ledger holds; without it, the walk
    // starts after the backup's line.
    const std::optional<unsigned long long> held = TLedgerBackups::LastLineHeld(backup.Avant);
    const size_t start = SpanStart(entries, *backupLine, held);
    // Compared to the millisecond: a backup stamped 10:00:00.700 is too late for the moment
    // 10:00:00.300.
    if (backup.Moment() && *backup.Moment() > Moment) {
        return {.TooLate = true};
    }
    TJournalSpan span{
        .BackupStamp = backup.Stamp, .BackupChecksum = backup.Somme, .HeldLine = held.value_or(0)};
    // The number the next line must carry; 0 while unknown (lines are numbered from 1).
    unsigned long long expected = held ? *held + 1 : 0;
    for (size_t next = start; next < Lines.size(); ++next) {
        const std::optional<TJournalEntry>& entry = entries[next];
        const std::optional<TMilliseconds> moment = entry ? entry->Moment() : JournalLineMoment(Lines[next]);
        if (!entry || !moment) {
            if (moment && *moment > Moment) {
                break; // past the moment: what it held is no concern
            }
            return Broken(span, Unreadable(Lines, next));
        }
        // The backup gives a number to count from, so a line without one cannot be placed in the
        // sequence.
        if (!entry->Numero && held) {
            return Broken(span, Unreadable(Lines, next) + " (ligne sans numero)");
        }
        if (entry->Numero && expected != 0 && *entry->Numero != expected) {
            return Broken(span,
                          "il manque au journal " +
                              (*entry->Numero > expected ? "les lignes " + std::to_string(expected) + " a " +
                                                               std::to_string(*entry->Numero - 1)
                                                         : std::string("des lignes")) +
                              ", avant " + NamedLine(*entry));
        }
        // Advanced before the command is looked at: reminder and backup lines are skipped below
        // but still take a number.
        if (entry->Numero) {
            expected = *entry->Numero + 1;
        }
        // A reminder sent changes nothing in the ledger: nothing to make again.
        if (entry->Command == TLedgerJournal::RelanceCommand) {
            continue;
        }
        if (entry->Command == TLedgerBackups::JournalCommand) {
            // Written once its copy was done, maybe after later changes: it checks the ledger reached at
            // the last line it holds.
            const std::optional<unsigned long long> checkpoint = TLedgerBackups::LastLineHeld(entry->Avant);
            // The starting backup is left out, as its checksum is already in BackupChecksum.
            if (checkpoint && entry->Somme && entry->Message != BackupName) {
                span.Checkpoints[*checkpoint] = *entry->Somme;
            }
            continue;
        }
        // A change stamped exactly at the moment is kept. This test comes before the two below, so
        // that a restoration or a difference found after the moment does not break the span.
        if (*moment > Moment) {
            break;
        }
        if (entry->Command == TLedgerRestore::JournalCommand) {
            return Broken(span, "le registre a ete restaure le " + entry->Stamp + " entre la sauvegarde " +
                                    BackupName + " et ce moment");
        }
        if (entry->Command == FoundDifferentCommand) {
            return Broken(span, "le registre a ete trouve different du journal le " + entry->Stamp +
                                    " entre la sauvegarde " + BackupName +
                                    " et ce moment : le journal ne dit pas ce qui "
                                    "l'a change");
        }
        span.Changes.push_back(*entry);
    }
    return span;
}

TJournalReplay::TJournalReplay(TServerParts& Parts) : fParts(Parts) {}

// Applies the change in memory first and saves it only when that succeeded.
std::string TJournalReplay::Replay(const TJournalEntry& Entry) {
    std::string refusal;
    // A purge's removal is not a request, so it is not looked up among the commands: the invoice
    // and client of the line say what to remove.
    if (Entry.Command == TPurgeSansCode::JournalCommand) {
        if (!TPurgeSansCode::ReplayRemoval(fParts.PaiementsXMLDBMgr, Entry.Facture, Entry.Client)) {
            refusal = NamedLine(Entry) + " ne se rejoue pas : ce qu'elle supprime n'est pas dans le registre";
        }
    } else {
        refusal = ReplayCommand(Entry);
    }
    if (refusal.empty()) {
        return SaveAndCheck(Entry);
    }
    // What the refused change did is no part of the ledger rebuilt.
    fParts.PaiementsXMLDBMgr.UndoUnsavedChanges();
    return refusal;
}

std::string TJournalReplay::SaveAndCheck(const TJournalEntry& Entry) {
    TXMLDBManager& store = fParts.PaiementsXMLDBMgr;
    // The save must come before the checksum, which is taken from the file and not from the ledger
    // in memory.
    if (!store.SaveChange(Entry.Command)) {
        return NamedLine(Entry) + " rejouee ne s'enregistre pas : " + store.LastSaveFailure();
    }
    const std::optional<uint64_t> checksum = store.FileChecksum();
    // A line without a checksum passes on its states alone. If the file gives no checksum while
    // the line has one, they differ too, and the refusal shows sixteen zeros.
    if (Entry.Somme && checksum != Entry.Somme) {
        store.WithdrawSavedChange();
        return NamedLine(Entry) + " ne donne pas le registre qu'elle a laisse (somme " +
               ChecksumText(checksum.value_or(0)) + " au lieu de " + ChecksumText(*Entry.Somme) + ")";
    }
    store.KeepSavedChange();
    return "";
}

std::string TJournalReplay::CheckBackup(const std::string& BackupLine, uint64_t Checksum) const {
    const std::optional<uint64_t> checksum = fParts.PaiementsXMLDBMgr.FileChecksum();
    // A missing checksum never equals a value, so it counts as a difference.
    if (checksum == Checksum) {
        return "";
    }
    return "le registre rejoue jusqu'a " + BackupLine +
           " n'est pas celui de la sauvegarde prise alors (somme " + ChecksumText(checksum.value_or(0)) +
           " au lieu de " + ChecksumText(Checksum) + ")";
}

std::string TJournalReplay::ReplayCommand(const TJournalEntry& Entry) {
    const std::optional<std::string> message = Entry.WholeMessage();
    // The first bytes alone could make a different change, so nothing is run from them.
    if (!message) {
        return NamedLine(Entry) + " ne garde que le debut de son message : elle ne se rejoue pas";
    }
    const TCommand* command = FindCommand(fParts.Commands, Entry.Command, *message);
    // A command that changes nothing has no subject to observe before and after, so it is refused
    // as well.
    if (command == nullptr || command->Changes == TChangeSubject::None) {
        return NamedLine(Entry) + " n'est pas un changement que le serveur sait refaire";
    }
    const TJournalSnapshot before = fParts.Journal.Observe(command->Changes, SM.GetField(*message, 1, ';'));
    // Compared before the operation runs, so a change starting from the wrong state is never
    // applied.
    if (before.State != Entry.Avant) {
        return "il manque des changements au journal avant " + NamedLine(Entry) + " : elle part de l'etat " +
               QuotedJournalText(Entry.Avant) + ", le registre rejoue est a l'etat " +
               QuotedJournalText(before.State);
    }
    command->Operation(*message);
    // Uses the key of the first snapshot, so that both look at the same subject.
    const TJournalSnapshot after = fParts.Journal.Observe(command->Changes, before.Key);
    const std::string state = fParts.Journal.StateAfter(before, after);
    // The state alone is not enough: when Avant and Apres are equal, an operation that did nothing
    // would match. The change count must have moved too.
    if (after.ChangeCount == before.ChangeCount || state != Entry.Apres) {
        return NamedLine(Entry) + " ne se rejoue pas a l'identique : elle donne l'etat " +
               QuotedJournalText(state) + " au lieu de " + QuotedJournalText(Entry.Apres);
    }
    return "";
}
