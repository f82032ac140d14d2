/*
 * Turns a ledger change into a journal line built from two snapshots, one observed before the
 * operation and one after. A snapshot holds a short text read from the store at that moment, so
 * both must be taken around the change itself. Lines of changes go out through WriteChange, which
 * adds sender and checksum; reminders go straight to the journal file. Comparing the two change
 * counts is left to the caller.
 */
#include "ledger_journal.h"

#include "journal_file.h"
#include "journal_line.h"
#include "ledger/client_notes.h"
#include "ledger/debts.h"
#include "ledger/ledger_paths.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"
#include "lxmldbmanager_unit.h"

TLedgerJournal::TLedgerJournal(TXMLDBManager& Store, const TDebts& Debts, TJournalFile& File)
    : fStore(Store), fDebts(Debts), fFile(File) {}

TJournalSnapshot TLedgerJournal::Observe(TChangeSubject Subject, const std::string& Key) const {
    TJournalSnapshot snapshot;
    snapshot.Subject = Subject;
    snapshot.Key = Key;
    snapshot.ChangeCount = fStore.ChangeCount();
    switch (Subject) {
    case TChangeSubject::Facture:
        // The text is kept unsplit: FactureState splits the same text to count the holders, so an
        // invoice with two holders leaves both in Client.
        snapshot.Client = fStore.Get(FactureOwnerPath(Key), -1);
        snapshot.State = FactureState(Key);
        break;
    case TChangeSubject::ClientNote:
        snapshot.Client = Key;
        snapshot.State = NoteState(Key);
        break;
    // Client and State stay empty here, but the change count is still taken.
    case TChangeSubject::None:
        break;
    }
    return snapshot;
}

bool TLedgerJournal::WriteChange(const std::string& Sender, std::vector<TJournalEntry> Lines) {
    for (TJournalEntry& line : Lines) {
        line.Sender = Sender;
    }
    // The lines share one save, so only the last carries the checksum: of three removals, the
    // third. ChecksumTheJournalDescribes reads from the end and stops at the first line of a
    // change. The test is needed because back() on an empty vector is undefined.
    if (!Lines.empty()) {
        Lines.back().Somme = fStore.FileChecksum();
    }
    return fFile.Append(Lines);
}

const std::string& TLedgerJournal::LastFailure() const {
    return fFile.LastFailure();
}

bool TLedgerJournal::Record(const TJournalSnapshot& Before, const TJournalSnapshot& After,
                            const std::string& Sender, const std::string& Command,
                            const std::string& Message) {
    TJournalEntry line{.Command = Command,
                       .Facture = Before.Subject == TChangeSubject::Facture ? Before.Key : "",
                       .Client = ChangedClient(Before, After),
                       .Avant = Before.State,
                       .Apres = StateAfter(Before, After)};
    SetJournalMessage(line, Message);
    return WriteChange(Sender, {line});
}

std::string TLedgerJournal::ChangedClient(const TJournalSnapshot& Before, const TJournalSnapshot& After) {
    // An added invoice has its holder only after, a deleted one only before.
    return Before.Client.empty() ? After.Client : Before.Client;
}

// Reads the store as it is now, not as it was at After, so call it before anything else changes
// the ledger. Deleting the only invoice of a client gives "absente, client supprime".
std::string TLedgerJournal::StateAfter(const TJournalSnapshot& Before, const TJournalSnapshot& After) const {
    const std::string client = ChangedClient(Before, After);
    if (Before.Subject == TChangeSubject::Facture && !client.empty() &&
        fStore.Get(ClientPath(client) + ".code", -1).empty()) {
        // The client left with its last invoice, and its note with it.
        return After.State + ", client supprime";
    }
    return After.State;
}

// Sender and checksum are left unset, for WriteChange to fill.
TJournalEntry TLedgerJournal::RemovalLine(const std::string& Command, const std::string& Facture,
                                          const std::string& Client) {
    return {
        .Command = Command, .Facture = Facture, .Client = Client, .Avant = "sans code", .Apres = "supprime"};
}

std::string TLedgerJournal::FactureState(const std::string& Facture) const {
    const size_t holders = LedgerFields(fStore.Get(FactureOwnerPath(Facture), -1)).size();
    if (holders == 0) {
        return "absente";
    }
    if (holders > 1) {
        // What is due on it cannot be told apart, and asking would report the ledger's fault again.
        return "tenue par " + std::to_string(holders) + " clients";
    }
    // Exactly one holder remains possible here, so a path without the client's code is enough.
    const std::string path = AnyClientFacturePath(Facture);
    const size_t paiements = LedgerFields(fStore.Get(path + ".paiements.paiement.index", -1)).size();
    return "statut " + fStore.Get(path + ".status_comptable", -1) + ", reste du " +
           fDebts.ResteDuSurFacture(Facture).Text(2) + ", paiements " + std::to_string(paiements);
}

std::string TLedgerJournal::NoteState(const std::string& Client) const {
    const std::string note = TClientNotes(fStore).GetNoteClient(Client);
    return note.empty() ? "sans note" : "note " + note;
}

bool TLedgerJournal::RecordRelance(const std::string& Sender, const std::string& Client,
                                   const std::string& Message, const std::string& Apres) {
    // WriteChange would put the ledger's checksum on this line, so it is bypassed and the sender
    // is set here.
    TJournalEntry line{.Sender = Sender, .Command = RelanceCommand, .Client = Client, .Apres = Apres};
    SetJournalMessage(line, Message);
    return fFile.Append(line);
}
