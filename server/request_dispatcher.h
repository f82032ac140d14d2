#pragma once
// Serves one complete request of a workstation: logs it, picks the command from the table, runs
// it, saves the ledger, logs the reply and keeps the request log file on disk.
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

class TRequestDispatcher {
public:
    TRequestDispatcher(TXMLDBManager& Store, TKestruneConsole& Console, TLedgerJournal& Journal,
                       std::vector<TCommand> Commands);

    std::string onReceiveKestrune(const std::string& TheId, const std::string& TheMsg,
                                  const std::string& TheSourceIP, uint16_t TheSourcePort);

private:
    void LogPing(const std::string& TheSourceIP);
    void LogReply(const std::string& Reply);
    std::string Dispatch(const std::string& TheId, const std::string& TheMsg, const std::string& Sender);

    TXMLDBManager& fStore;
    TKestruneConsole& fConsole;
    TLedgerJournal& fJournal;
    std::vector<TCommand> fCommands;
};
