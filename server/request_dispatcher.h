#pragma once
// Serves one complete request of a workstation: logs it, picks the command from the table, runs it,
// saves the ledger, logs the reply and keeps the request log file on disk. A change is answered only
// once it is on disk and journaled; one whose save fails, or whose journal line cannot be written
// (the file is then written back as it was), is undone and answered empty, as a refused change is.
//
// Served beside one another (ServeBeside), no request holds the others up for long: a change's save
// runs in a thread and its reply leaves once the save is taken in; a long request gives way now and
// then to the short reads of the other workstations and browsers. Every other request waits its turn
// meanwhile, and so does every later request of a workstation with one waiting or running, so that each
// workstation's replies keep their order. A short read answered while a change is being saved sees
// the change, before it is on disk.
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "journal/ledger_journal.h"
#include "ludp_component.h"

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
    // A short read that touches nothing a long request is working on: answered at once, even while
    // a long request or a change's save runs.
    bool ServedBeside = false;
};

// The row that runs TheId with TheMsg: the first whose name matches and whose check passes; none.
const TCommand* FindCommand(const std::vector<TCommand>& Commands, const std::string& TheId,
                            const std::string& TheMsg);

// What a request of the web service gets back: the reply, and whether the change it made could not
// be saved (and was undone), which a workstation cannot tell from a refusal.
struct TAnswer {
    std::string Reply;
    bool SaveFailed = false;
};
using TAnswerCallback = std::function<void(const TAnswer& Answer)>;

class TRequestDispatcher {
public:
    // What serving requests beside one another needs from the communicator.
    struct TBeside {
        // Sends a reply given later than its request.
        std::function<void(const std::string& Reply, const std::string& Id, const TUdpPeer& To)> Reply;
        // Takes in the requests that arrived meanwhile, each through onReceiveKestrune.
        std::function<void()> TakeArrived;
        // How long a long request computes before it gives way again.
        std::chrono::milliseconds GiveWayInterval{20};
    };

    // RefreshClientRow brings a client's grid row back in line with the ledger after a change of one
    // of its invoices was undone.
    TRequestDispatcher(TXMLDBManager& Store, TKestruneConsole& Console, TLedgerJournal& Journal,
                       std::vector<TCommand> Commands,
                       std::function<void(const std::string& ClientCode)> RefreshClientRow);

    // From now on, requests are served beside one another; before, each in full as it comes.
    void ServeBeside(TBeside Beside);
    // While a long request gives way, TakeCalls takes in the web service's calls that arrived
    // meanwhile too, so that a browser's short read is answered in between as a workstation's is;
    // nothing once it is reset to null.
    void TakeCallsBeside(std::function<void()> TakeCalls) { fTakeCalls = std::move(TakeCalls); }

    // Runs the operator's work from the window as a long request runs: it gives way to the short
    // reads, and every other request waits for its end. A change being saved is taken in first.
    void RunGivingWay(const std::function<void()>& Work);

    // Whether a change's save runs in a thread.
    bool SavingChange() const { return fSaving.has_value(); }

    // As the program ends: from now on no request is taken in or started; a change whose save still
    // runs is taken in (its journal line, its reply); the requests still waiting are left
    // unanswered, as if they had come after the end.
    void Close();

    // The reply, or none when it is sent later: the request waits its turn, or its change is being
    // saved.
    std::optional<std::string> onReceiveKestrune(const std::string& TheId, const std::string& TheMsg,
                                                 const std::string& TheSourceIP, uint16_t TheSourcePort);

    // Takes in the workstations' requests that arrived meanwhile, so that a burst of web calls, each
    // answered on the loop in turn, does not keep a workstation waiting behind all of them.
    void TakeArrived();

    // A request of a signed-in user of the web service, served as a workstation's is, in order with
    // the other requests From sends; Answer gets its reply, at once or later. Who, the user's name,
    // stands in the request log and the journal where a workstation's address does.
    void Submit(const std::string& TheId, const std::string& TheMsg, const TUdpPeer& From,
                const std::string& Who, TAnswerCallback Answer);

    // Told the client of each change once it is on disk and journaled, whoever sent it, so that the
    // pages showing that client follow it.
    void OnClientChanged(std::function<void(const std::string& ClientCode)> Changed) {
        fClientChanged = std::move(Changed);
    }

private:
    struct TRequest {
        std::string Id;
        std::string Msg;
        TUdpPeer From;
        // Empty for a workstation's request, whose reply goes back through the communicator.
        std::string Who;
        TAnswerCallback Answer;
    };
    // A change whose save runs in a thread, with what its reply and its journal line need.
    struct TSavingChange {
        TRequest Request;
        const TCommand* Command;
        TJournalSnapshot Before;
        TJournalSnapshot After;
        std::string Reply;
    };

    bool MustWait(const TRequest& Request, const TCommand* Command) const;
    // Starts serving the request; its reply, or none when it leaves later.
    std::optional<std::string> Start(const TRequest& Request);
    // Serves the request in full, at once.
    std::string Serve(const TRequest& Request);
    // Runs Work on behalf of Busy, giving way now and then to the others' short reads.
    void GiveWayDuring(const TUdpPeer& Busy, const std::function<void()>& Work);
    // Runs a change; its save goes on in a thread unless the change changed nothing.
    std::optional<std::string> StartChange(const TRequest& Request, const TCommand& Command);
    // Once the change's save has ended: its reply, and the requests that waited for it.
    void TakeSavedChange();
    void EndSavedChange(bool Saved);
    // Starts the requests that waited, in order, until one is served beside the loop.
    void StartWaiting();
    // Sends the reply of a request answered later than it came: to its web user, or its workstation.
    void Deliver(const TRequest& Request, const std::string& Reply);
    void BeginRequest(const TRequest& Request);
    void EndRequest(const TRequest& Request, const std::string& Reply);
    void LogPing(const std::string& TheSourceIP);
    void LogReply(const std::string& Reply);
    std::string Dispatch(const TRequest& Request);
    // Saves what Command changed, then journals it; or undoes it when the save fails. Answers
    // whether the change is on disk.
    bool KeepChange(const TCommand& Command, const TJournalSnapshot& Before, const TRequest& Request);
    // Journals a change on disk, or withdraws it when its line cannot be written; after an undo, brings
    // the grid row back. Answers whether the change is kept.
    bool ChangeSaved(bool Saved, const TCommand& Command, const TJournalSnapshot& Before,
                     const TJournalSnapshot& After, const TRequest& Request);

    TXMLDBManager& fStore;
    TKestruneConsole& fConsole;
    TLedgerJournal& fJournal;
    std::vector<TCommand> fCommands;
    std::function<void(const std::string& ClientCode)> fRefreshClientRow;
    std::function<void(const std::string& ClientCode)> fClientChanged;
    std::optional<TBeside> fBeside;
    std::function<void()> fTakeCalls;
    // The workstation whose long request or change is being served beside the loop (the operator's
    // work from the window: a peer no datagram comes from).
    std::optional<TUdpPeer> fBusyWith;
    std::optional<TSavingChange> fSaving;
    // Looks now and then whether the change's save has ended.
    QTimer fSaveWatch;
    std::deque<TRequest> fWaiting;
    bool fStartingWaiting = false;
    // The change of the request being ended could not be saved (or journaled).
    bool fSaveFailed = false;
    bool fClosed = false;
};
