#pragma once
// The changes the open pages follow: each client changed, numbered in order, kept for a while, and
// the browsers waiting for the next ones (long polling). A browser asks for what came after the
// number it last saw; the answer leaves at once when something did, else at the first change, or
// empty after a wait, and the browser asks again. A change is thus seen within the round trip of
// one answer, with one request held open per page and nothing sent while nothing changes.
#include <QObject>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "http_service.h"

class TChangeFeed {
public:
    // Changes remembered: a page that missed more reloads everything.
    static constexpr size_t KeptChanges = 2000;
    // Pages waiting at most: more are told to come back later (503), so that strangers holding
    // requests open cannot pile them up.
    static constexpr size_t MaxWaiting = 1000;

    explicit TChangeFeed(int WaitMs = 25000);
    ~TChangeFeed();

    void Changed(const std::string& ClientCode);
    // Answers {numero, clients, tout}: the clients changed after Since (each once), the last number,
    // and tout when the changes after Since are no longer all known (Since from before they were
    // kept, or from another run of the server). Without Since, the last number at once.
    void Wait(std::optional<uint64_t> Since, const TRespond& Respond);

private:
    THttpAnswer AnswerSince(uint64_t Since) const;

    int fWaitMs;
    uint64_t fLast = 0;
    // (number, client), oldest first.
    std::deque<std::pair<uint64_t, std::string>> fChanges;
    struct TWaiter {
        uint64_t Since;
        TRespond Respond;
    };
    uint64_t fNextWaiter = 0;
    std::map<uint64_t, TWaiter> fWaiting;
    // The waits' timers live as its children.
    QObject fTimers;
};
