#pragma once
// The journal of the changes made to the ledger. Around an operation that may change the ledger the
// caller observes what the operation may change, runs it, observes again, and, once the store counts
// a change and has saved it, records it: a refused, idle or unsaved operation leaves no line. A change
// is acknowledged only once its line is written too; one whose line cannot be written is withdrawn
// by the caller, as a change whose save failed.
// The reminders sent to clients are written here too: what was sent is remembered with what changed.
#include <string>
#include <vector>

#include "journal_line.h"

class TDebts;
class TJournalFile;
class TXMLDBManager;

// What a changing command changes, named by the first field of its message.
enum class TChangeSubject {
    None,
    // An invoice: its status, what is still due on it and its number of payments.
    Facture,
    // A client's public note.
    ClientNote
};

// The state of a subject at one moment, with the store's change count then.
struct TJournalSnapshot {
    TChangeSubject Subject = TChangeSubject::None;
    std::string Key;
    // The client the subject belongs to (an invoice's holder), empty when none does.
    std::string Client;
    std::string State;
    unsigned long long ChangeCount = 0;
};

class TLedgerJournal {
public:
    // The command of a reminder's line.
    static constexpr const char* RelanceCommand = "relance";

    TLedgerJournal(TXMLDBManager& Store, const TDebts& Debts, TJournalFile& File);

    TJournalSnapshot Observe(TChangeSubject Subject, const std::string& Key) const;
    // The one way a change reaches the journal: the lines of one change that reached the file, made by
    // Sender (several for a purge's removals, saved at once), each stamped and numbered, the last with
    // the checksum of the ledger file the change left. False when they could not be written whole:
    // none stays, and LastFailure says why.
    bool WriteChange(const std::string& Sender, std::vector<TJournalEntry> Lines);
    const std::string& LastFailure() const;
    // Writes the line of a change saved: who sent it, the command, the first bytes of its message and
    // the subject's state before and after.
    bool Record(const TJournalSnapshot& Before, const TJournalSnapshot& After, const std::string& Sender,
                const std::string& Command, const std::string& Message);
    // The state a change's line gives after it: the subject's, and whether its client went with it.
    std::string StateAfter(const TJournalSnapshot& Before, const TJournalSnapshot& After) const;
    // The line of a record a tool deleted, to write with the others of the same save.
    static TJournalEntry RemovalLine(const std::string& Command, const std::string& Facture,
                                     const std::string& Client);
    // Writes the line of a reminder the mail relay accepted: it changes nothing in the ledger (no
    // checksum: it describes no file), and is on the disk when this returns true.
    bool RecordRelance(const std::string& Sender, const std::string& Client, const std::string& Message,
                       const std::string& Apres);

private:
    static std::string ChangedClient(const TJournalSnapshot& Before, const TJournalSnapshot& After);
    std::string FactureState(const std::string& Facture) const;
    std::string NoteState(const std::string& Client) const;

    TXMLDBManager& fStore;
    const TDebts& fDebts;
    TJournalFile& fFile;
};
