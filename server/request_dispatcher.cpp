/*
 * Answers requests that arrive as datagrams or with a callback, finding the command for each by id
 * and message. Without ServeBeside, a request is run, saved and answered within one call. With it,
 * long work lets other requests in while it runs, and a change is saved in the background;
 * fBusyWith then names the peer being worked for, and requests that cannot run meanwhile queue in
 * fWaiting until StartWaiting takes them. A request that changed the store gets its real reply
 * only once the change is saved and journalled; otherwise the reply is empty.
 */
#include "request_dispatcher.h"

#include <algorithm>
#include <utility>

#include "kestrune_console.h"
#include "ldebug_unit.h"
#include "lformat_unit.h"
#include "lgive_way.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"
#include "lutf8.h"
#include "lxmldbmanager_unit.h"

namespace {
const char* const PingId = "test";
// Fills fBusyWith while RunGivingWay works, as that work belongs to no request and has no peer of
// its own.
const TUdpPeer Operator{};
// Repeated pings grow one line of dashes up to this length instead of filling the log.
constexpr size_t PingLineLength = 100;
constexpr size_t LoggedReplyLength = 200;
// How often a change's save is looked at: a reply leaves at most this late.
constexpr int SaveWatchInterval = 1;

std::string ChangeName(const TCommand& Command, const std::string& TheMsg) {
    return Command.Name + " " + MessageExcerpt(TheMsg);
}

} // namespace

// The first match in table order wins, so one name may appear several times with different checks.
// The answer is null when the name is unknown or its checks refuse the message. The pointer leads
// into Commands and holds only while that vector is left unchanged.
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
      fRefreshClientRow(std::move(RefreshClientRow)) {
    // The timer runs only while a change is being saved: StartChange starts it and EndSavedChange
    // stops it.
    fSaveWatch.setInterval(SaveWatchInterval);
    QObject::connect(&fSaveWatch, &QTimer::timeout, [this] { TakeSavedChange(); });
}

void TRequestDispatcher::ServeBeside(TBeside Beside) {
    fBeside = std::move(Beside);
}

// A returned text is the reply to send now. An empty optional means that the reply goes out later
// through Deliver, or that none will come because the dispatcher is closed.
std::optional<std::string> TRequestDispatcher::onReceiveKestrune(const std::string& TheId,
                                                                 const std::string& TheMsg,
                                                                 const std::string& TheSourceIP,
                                                                 uint16_t TheSourcePort) {
    if (fClosed) {
        return std::nullopt;
    }
    const TRequest request{TheId, TheMsg, {TheSourceIP, TheSourcePort}, "", nullptr};
    if (!fBeside) {
        return Serve(request);
    }
    if (MustWait(request, FindCommand(fCommands, TheId, TheMsg))) {
        fWaiting.push_back(request);
        return std::nullopt;
    }
    return Start(request);
}

void TRequestDispatcher::TakeArrived() {
    if (fBeside) {
        fBeside->TakeArrived();
    }
}

void TRequestDispatcher::Submit(const std::string& TheId, const std::string& TheMsg, const TUdpPeer& From,
                                const std::string& Who, TAnswerCallback Answer) {
    // Once the stop is decided a browser's request is left unanswered, as a datagram is: the
    // process ends before it could be served.
    if (fClosed) {
        return;
    }
    const TRequest request{TheId, TheMsg, From, Who, std::move(Answer)};
    if (!fBeside) {
        Deliver(request, Serve(request));
    } else if (MustWait(request, FindCommand(fCommands, TheId, TheMsg))) {
        fWaiting.push_back(request);
    } else if (const std::optional<std::string> reply = Start(request)) {
        Deliver(request, *reply);
    }
}

// The failure flag is taken and cleared in one step, so it goes out with this answer and cannot
// cling to the next one. A request without a callback came from the network and is answered to its
// sender's address.
void TRequestDispatcher::Deliver(const TRequest& Request, const std::string& Reply) {
    const bool saveFailed = std::exchange(fSaveFailed, false);
    if (Request.Answer) {
        Request.Answer({Reply, saveFailed});
    } else {
        fBeside->Reply(Reply, Request.Id, Request.From);
    }
}

// Keeps each peer's requests in order: once one waits, the later ones from that peer wait behind
// it. Otherwise nothing waits while the dispatcher is idle. While it works for peer A, a second
// request from A waits, as does an unknown command or one not marked ServedBeside; a ServedBeside
// command from peer B runs at once.
bool TRequestDispatcher::MustWait(const TRequest& Request, const TCommand* Command) const {
    const bool waitingFrom =
        std::any_of(fWaiting.begin(), fWaiting.end(),
                    [&Request](const TRequest& Waiting) { return Waiting.From == Request.From; });
    if (waitingFrom || !fBusyWith) {
        return waitingFrom;
    }
    return *fBusyWith == Request.From || Command == nullptr || !Command->ServedBeside;
}

// Picks one of three routes: a changing command goes to StartChange, an unknown or ServedBeside
// one is served on the spot, and the rest run while giving way. The last route delivers its own
// reply and returns nothing, so that the caller does not send it twice.
std::optional<std::string> TRequestDispatcher::Start(const TRequest& Request) {
    const TCommand* command = FindCommand(fCommands, Request.Id, Request.Msg);
    if (command != nullptr && command->Changes != TChangeSubject::None) {
        return StartChange(Request, *command);
    }
    if (command == nullptr || command->ServedBeside) {
        return Serve(Request);
    }
    std::string reply;
    GiveWayDuring(Request.From, [&] { reply = Serve(Request); });
    Deliver(Request, reply);
    StartWaiting();
    return std::nullopt;
}

// The store is saved before the reply is returned, so no answer leaves ahead of the save.
std::string TRequestDispatcher::Serve(const TRequest& Request) {
    BeginRequest(Request);
    const std::string reply = Dispatch(Request);
    fStore.Save();
    EndRequest(Request, reply);
    return reply;
}

void TRequestDispatcher::GiveWayDuring(const TUdpPeer& Busy, const std::function<void()>& Work) {
    fBusyWith = Busy;
    {
        // The inner block ends the scope before fBusyWith is reset, so requests taken through it
        // always find the dispatcher marked busy.
        const TGiveWayScope giveWay(
            [this] {
                fBeside->TakeArrived();
                if (fTakeCalls) {
                    fTakeCalls();
                }
            },
            fBeside->GiveWayInterval);
        Work();
    }
    fBusyWith.reset();
}

void TRequestDispatcher::RunGivingWay(const std::function<void()>& Work) {
    // With fBusyWith set and no save pending, some work is already giving way, and a nested call
    // simply runs inside it.
    if (!fBeside || (fBusyWith && !fSaving)) {
        Work(); // not served beside, or already the operator's work
        return;
    }
    // A pending save holds fBusyWith for its own peer, so it is finished and answered before the
    // operator's work takes that place. If no result is there after the wait, the save counts as
    // failed.
    if (fSaving) {
        fStore.WaitForBackgroundSave();
        EndSavedChange(fStore.ChangeSaved().value_or(false));
    }
    GiveWayDuring(Operator, Work);
    StartWaiting();
}

std::optional<std::string> TRequestDispatcher::StartChange(const TRequest& Request, const TCommand& Command) {
    BeginRequest(Request);
    const TJournalSnapshot before = fJournal.Observe(Command.Changes, SM.GetField(Request.Msg, 1, ';'));
    std::string reply = Command.Operation(Request.Msg);
    // An equal count means that the operation altered nothing, so there is nothing to journal and
    // the reply can leave at once.
    if (fStore.ChangeCount() == before.ChangeCount) {
        fStore.Save();
        EndRequest(Request, reply);
        return reply;
    }
    // Observed before the save starts and before other requests are let in, so the journal
    // compares the states just around this operation.
    const TJournalSnapshot after = fJournal.Observe(before.Subject, before.Key);
    fStore.SaveChangeInBackground(ChangeName(Command, Request.Msg));
    // Keeps the request, its reply and both snapshots until the save ends. The command is kept as
    // a pointer into fCommands, so that table must not change meanwhile.
    fSaving = TSavingChange{Request, &Command, before, after, std::move(reply)};
    fBusyWith = Request.From;
    fSaveWatch.start();
    return std::nullopt;
}

// No value means the save is still running, and the next tick looks again.
void TRequestDispatcher::TakeSavedChange() {
    if (const std::optional<bool> saved = fStore.ChangeSaved()) {
        EndSavedChange(*saved);
        StartWaiting();
    }
}

// Closing comes first so that nothing new is accepted or started. Waiting requests are dropped
// unanswered, but a change already being saved is waited for, concluded and answered.
void TRequestDispatcher::Close() {
    fClosed = true;
    fWaiting.clear();
    if (fSaving) {
        fStore.WaitForBackgroundSave();
        EndSavedChange(fStore.ChangeSaved().value_or(false));
    }
}

// Requires fSaving to be set. The state is moved out and cleared first, so that whatever the
// delivery calls finds the dispatcher free. Deliver must come after ChangeSaved, which raises the
// failure flag that Deliver passes on.
void TRequestDispatcher::EndSavedChange(bool Saved) {
    fSaveWatch.stop();
    const TSavingChange saving = std::move(*fSaving);
    fSaving.reset();
    fBusyWith.reset();
    const bool kept = ChangeSaved(Saved, *saving.Command, saving.Before, saving.After, saving.Request);
    const std::string reply = kept ? saving.Reply : "";
    EndRequest(saving.Request, reply);
    Deliver(saving.Request, reply);
}

// Start can itself end in StartWaiting; the flag turns that inner call into a no-op, so the queue
// is emptied by this loop and not by ever deeper calls. The loop also stops when a started change
// leaves fBusyWith set, and TakeSavedChange resumes it once the save is over.
void TRequestDispatcher::StartWaiting() {
    if (fStartingWaiting || fClosed) {
        return;
    }
    fStartingWaiting = true;
    while (!fBusyWith && !fWaiting.empty()) {
        const TRequest request = std::move(fWaiting.front());
        fWaiting.pop_front();
        if (const std::optional<std::string> reply = Start(request)) {
            Deliver(request, *reply);
        }
    }
    fStartingWaiting = false;
}

void TRequestDispatcher::BeginRequest(const TRequest& Request) {
    DM.DeclareBegin("onReceiveKestrune " + Request.Id);
    fSaveFailed = false;
    if (Request.Id == PingId) {
        LogPing(Request.Who.empty() ? Request.From.Address : Request.Who);
    } else {
        // A web user's name, as a workstation's ping line gives its address.
        const std::string who = Request.Who.empty() ? "" : " -- utilisateur " + Request.Who;
        fConsole.AddLogLine("-- " + DateTimeToStr(Now()) + who + " -- ID " + MessageExcerpt(Request.Id) +
                            " MSG " + MessageExcerpt(Request.Msg));
    }
}

void TRequestDispatcher::EndRequest(const TRequest& Request, const std::string& Reply) {
    // A ping's reply is not logged: LogPing extends only the last line of the log, and a reply
    // line would break the row of dashes.
    if (Request.Id != PingId) {
        LogReply(Reply);
    }
    fConsole.LimitLog();
    fConsole.SaveLog("TKestrune_Form.onReceiveKestrune");
    DM.DeclareEnd("onReceiveKestrune " + Request.Id);
}

// The immediate counterpart of StartChange's background save, used by Dispatch; both end in
// ChangeSaved.
bool TRequestDispatcher::KeepChange(const TCommand& Command, const TJournalSnapshot& Before,
                                    const TRequest& Request) {
    const TJournalSnapshot after = fJournal.Observe(Before.Subject, Before.Key);
    const bool saved = fStore.SaveChange(ChangeName(Command, Request.Msg));
    return ChangeSaved(saved, Command, Before, after, Request);
}

bool TRequestDispatcher::ChangeSaved(bool Saved, const TCommand& Command, const TJournalSnapshot& Before,
                                     const TJournalSnapshot& After, const TRequest& Request) {
    // Before the reply leaves: a workstation that reads the journal after its answer finds the line.
    const std::string who = Request.Who.empty() ? PeerText(Request.From) : Request.Who;
    // An added invoice has its holder only after the change.
    const std::string& client = Before.Client.empty() ? After.Client : Before.Client;
    // The journal line is attempted only for a saved change, and the save is made final only after
    // that line is written, so that until then it can still be withdrawn.
    if (Saved && fJournal.Record(Before, After, who, Command.Name, Request.Msg)) {
        fStore.KeepSavedChange();
        if (fClientChanged && !client.empty()) {
            fClientChanged(client);
        }
        return true;
    }
    fSaveFailed = true;
    if (Saved) {
        // On disk without its line, the change would be one the journal cannot prove: it goes.
        const bool putBack = fStore.WithdrawSavedChange();
        M.Error("TKestrune_Form.onReceiveKestrune:", fJournal.LastFailure(),
                "; modification annulee :", ChangeName(Command, Request.Msg),
                putBack ? "; registre remis tel qu'il etait" : "; le registre n'a pas pu etre remis");
    }
    // The grid row followed the change; it follows the undo too.
    if (Before.Subject == TChangeSubject::Facture && !client.empty()) {
        fRefreshClientRow(client);
    }
    return false;
}

void TRequestDispatcher::LogPing(const std::string& TheSourceIP) {
    std::vector<std::string>& log = fConsole.Kestrune_Memo;
    // A line of 99 bytes gets one more dash; at 100 the next ping opens a new line.
    if (!log.empty() && log.back().starts_with("TEST") && log.back().size() < PingLineLength) {
        log.back() += '-';
        // The line was edited in place, without AddLogLine, so the console has to be told.
        fConsole.Changed();
    } else {
        fConsole.AddLogLine("TEST - " + DateTimeToStr(Now()) + " - IP " + TheSourceIP + " ");
    }
}

void TRequestDispatcher::LogReply(const std::string& Reply) {
    const std::string stamp = "-- " + DateTimeToStr(Now());
    // A reply of 200 bytes is logged whole; from 201 on, only its beginning is.
    if (Reply.size() > LoggedReplyLength) {
        fConsole.AddLogLine(stamp +
                            " -- Debut de Reponse : " + std::string(Utf8Prefix(Reply, LoggedReplyLength)));
    } else {
        fConsole.AddLogLine(stamp + " -- Reponse : " + Reply);
    }
}

// KeepChange is reached only when the operation moved the store's change count. If the change
// cannot be kept, the operation's reply is discarded for an empty one, the same text an
// unrecognised request gets.
std::string TRequestDispatcher::Dispatch(const TRequest& Request) {
    if (const TCommand* command = FindCommand(fCommands, Request.Id, Request.Msg)) {
        const TJournalSnapshot before = fJournal.Observe(command->Changes, SM.GetField(Request.Msg, 1, ';'));
        std::string reply = command->Operation(Request.Msg);
        if (fStore.ChangeCount() == before.ChangeCount || KeepChange(*command, before, Request)) {
            return reply;
        }
        return "";
    }
    M.Error("Kestrune_Server_Project.onReceiveKestrune : Id non reconnu :", MessageExcerpt(Request.Id),
            "or bad param : ", MessageExcerpt(Request.Msg));
    return "";
}
