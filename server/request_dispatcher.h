#pragma once
// Serves one complete request of a workstation: logs it, picks the command from the table, runs
// it, saves the ledger, logs the reply and keeps the request log file on disk. A change is answered
// and journaled only once it is on disk; one whose save fails is undone and answered empty, as a
// refused change is.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "journal/ledger_journal.h"

class TKestruneConsole;
class TXMLDBManager;

// One row of the command table: the first row whose name matches and whose check passes runs.
struct TCommand {
    std::string Name;
    // Absent when the command takes any parameters (or checks them itself).
    std::function<bool(const std::string& TheMsg)> Check;
    std::function<std::string(const std::string& TheMsg)> Operation;
    // What the command may change in the ledger; each change it makes is written to the journal.
    TChangeSubject Changes = TChangeSubject::None;
};

// The row that runs TheId with TheMsg: the first whose name matches and whose check passes; none.
const TCommand* FindCommand(const std::vector<TCommand>& Commands, const std::string& TheId,
                            const std::string& TheMsg);

class TRequestDispatcher {
public:
    // RefreshClientRow brings a client's grid row back in line with the ledger after a change of one
    // of its invoices was undone.
    TRequestDispatcher(TXMLDBManager& Store, TKestruneConsole& Console, TLedgerJournal& Journal,
                       std::vector<TCommand> Commands,
                       std::function<void(const std::string& ClientCode)> RefreshClientRow);

    std::string onReceiveKestrune(const std::string& TheId, const std::string& TheMsg,
                                  const std::string& TheSourceIP, uint16_t TheSourcePort);

private:
    void LogPing(const std::string& TheSourceIP);
    void LogReply(const std::string& Reply);
    std::string Dispatch(const std::string& TheId, const std::string& TheMsg, const std::string& Sender);
    // Saves what Command changed, then journals it; or undoes it when the save fails. Answers
    // whether the change is on disk.
    bool KeepChange(const TCommand& Command, const TJournalSnapshot& Before, const std::string& TheMsg,
                    const std::string& Sender);

    TXMLDBManager& fStore;
    TKestruneConsole& fConsole;
    TLedgerJournal& fJournal;
    std::vector<TCommand> fCommands;
    std::function<void(const std::string& ClientCode)> fRefreshClientRow;
};
