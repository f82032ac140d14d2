#pragma once
// The journal of the changes made to the ledger. Around an operation that may change the ledger the
// caller observes what the operation may change, runs it, and records: a line is written only when
// the store itself counts a change, so a refused or idle operation leaves no line.
#include <string>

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
    TLedgerJournal(TXMLDBManager& Store, const TDebts& Debts, TJournalFile& File);

    TJournalSnapshot Observe(TChangeSubject Subject, const std::string& Key) const;
    // Writes the line of the change when the store changed since Before: who sent it, the command,
    // the first bytes of its message and the subject's state before and after.
    void Record(const TJournalSnapshot& Before, const std::string& Sender, const std::string& Command,
                const std::string& Message);
    // Writes the line of a record a tool deleted when the store changed since ChangeCountBefore.
    void RecordRemoval(unsigned long long ChangeCountBefore, const std::string& Sender,
                       const std::string& Command, const std::string& Facture, const std::string& Client);
    unsigned long long ChangeCount() const;

private:
    std::string FactureState(const std::string& Facture) const;
    std::string NoteState(const std::string& Client) const;
    void Write(const std::string& Sender, const std::string& Command, const std::string& Facture,
               const std::string& Client, const std::string& Message, const std::string& Avant,
               const std::string& Apres);

    TXMLDBManager& fStore;
    const TDebts& fDebts;
    TJournalFile& fFile;
};
