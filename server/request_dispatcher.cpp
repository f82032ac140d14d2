#include "request_dispatcher.h"

#include "kestrune_console.h"
#include "ldebug_unit.h"
#include "lformat_unit.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"
#include "ludp_component.h"
#include "lutf8.h"
#include "lxmldbmanager_unit.h"

namespace {
const char* const PingId = "test";
// Repeated pings grow one line of dashes up to this length instead of filling the log.
constexpr size_t PingLineLength = 100;
constexpr size_t LoggedReplyLength = 200;
} // namespace

const TCommand* FindCommand(const std::vector<TCommand>& Commands, const std::string& TheId,
                            const std::string& TheMsg) {
    for (const TCommand& command : Commands) {
        if (command.Name == TheId && (!command.Check || command.Check(TheMsg))) {
            return &command;
        }
    }
    return nullptr;
}

TRequestDispatcher::TRequestDispatcher(TXMLDBManager& Store, TKestruneConsole& Console,
                                       TLedgerJournal& Journal, std::vector<TCommand> Commands,
                                       std::function<void(const std::string& ClientCode)> RefreshClientRow)
    : fStore(Store), fConsole(Console), fJournal(Journal), fCommands(std::move(Commands)),
      fRefreshClientRow(std::move(RefreshClientRow)) {}

std::string TRequestDispatcher::onReceiveKestrune(const std::string& TheId, const std::string& TheMsg,
                                                  const std::string& TheSourceIP, uint16_t TheSourcePort) {
    DM.DeclareBegin("onReceiveKestrune " + TheId);
    if (TheId == PingId) {
        LogPing(TheSourceIP);
    } else {
        fConsole.AddLogLine("-- " + DateTimeToStr(Now()) + " -- ID " + MessageExcerpt(TheId) + " MSG " +
                            MessageExcerpt(TheMsg));
    }
    const std::string reply = Dispatch(TheId, TheMsg, PeerText({TheSourceIP, TheSourcePort}));
    fStore.Save();
    if (TheId != PingId) {
        LogReply(reply);
    }
    fConsole.LimitLog();
    fConsole.SaveLog("TKestrune_Form.onReceiveKestrune");
    DM.DeclareEnd("onReceiveKestrune " + TheId);
    return reply;
}

bool TRequestDispatcher::KeepChange(const TCommand& Command, const TJournalSnapshot& Before,
                                    const std::string& TheMsg, const std::string& Sender) {
    const TJournalSnapshot after = fJournal.Observe(Before.Subject, Before.Key);
    if (!fStore.SaveChange(Command.Name + " " + MessageExcerpt(TheMsg))) {
        // The grid row followed the change; it follows the undo too. An added invoice has its holder
        // only after the change.
        const std::string& client = Before.Client.empty() ? after.Client : Before.Client;
        if (Before.Subject == TChangeSubject::Facture && !client.empty()) {
            fRefreshClientRow(client);
        }
        return false;
    }
    // Before the reply leaves: a workstation that reads the journal after its answer finds the line.
    fJournal.Record(Before, after, Sender, Command.Name, TheMsg);
    return true;
}

void TRequestDispatcher::LogPing(const std::string& TheSourceIP) {
    std::vector<std::string>& log = fConsole.Kestrune_Memo;
    if (!log.empty() && log.back().starts_with("TEST") && log.back().size() < PingLineLength) {
        log.back() += '-';
        fConsole.Changed();
    } else {
        fConsole.AddLogLine("TEST - " + DateTimeToStr(Now()) + " - IP " + TheSourceIP + " ");
    }
}

void TRequestDispatcher::LogReply(const std::string& Reply) {
    const std::string stamp = "-- " + DateTimeToStr(Now());
    if (Reply.size() > LoggedReplyLength) {
        fConsole.AddLogLine(stamp +
                            " -- Debut de Reponse : " + std::string(Utf8Prefix(Reply, LoggedReplyLength)));
    } else {
        fConsole.AddLogLine(stamp + " -- Reponse : " + Reply);
    }
}

std::string TRequestDispatcher::Dispatch(const std::string& TheId, const std::string& TheMsg,
                                         const std::string& Sender) {
    if (const TCommand* command = FindCommand(fCommands, TheId, TheMsg)) {
        const TJournalSnapshot before = fJournal.Observe(command->Changes, SM.GetField(TheMsg, 1, ';'));
        std::string reply = command->Operation(TheMsg);
        if (fStore.ChangeCount() == before.ChangeCount || KeepChange(*command, before, TheMsg, Sender)) {
            return reply;
        }
        return "";
    }
    M.Error("Kestrune_Server_Project.onReceiveKestrune : Id non reconnu :", MessageExcerpt(TheId),
            "or bad param : ", MessageExcerpt(TheMsg));
    return "";
}
