/*
 * Numbers each change and answers long-polling requests with the clients changed since a given
 * number. Wait answers at once or stores the request with a timer; the next Changed or the timer,
 * whichever comes first, takes the request out of fWaiting and answers it. The timers need a
 * running Qt event loop.
 */
#include "change_feed.h"

#include <QTimer>
#include <set>

#include "json_text.h"

TChangeFeed::TChangeFeed(int WaitMs) : fWaitMs(WaitMs) {}

TChangeFeed::~TChangeFeed() = default;

void TChangeFeed::Changed(const std::string& ClientCode) {
    fChanges.emplace_back(++fLast, ClientCode);
    if (fChanges.size() > KeptChanges) {
        fChanges.pop_front();
    }
    std::map<uint64_t, TWaiter> waiting;
    // The waiters leave fWaiting before the first response, so a timer can no longer find and
    // answer them a second time.
    waiting.swap(fWaiting);
    for (const auto& [id, waiter] : waiting) {
        waiter.Respond(AnswerSince(waiter.Since));
    }
    // Their timers go with them: a timer finding no waiter does nothing, but need not wait.
    qDeleteAll(fTimers.findChildren<QTimer*>(Qt::FindDirectChildrenOnly));
}

void TChangeFeed::Wait(std::optional<uint64_t> Since, const TRespond& Respond) {
    // A number above fLast, as from an earlier run, is answered at once too, with tout true.
    if (!Since || *Since != fLast) {
        Respond(AnswerSince(Since.value_or(fLast)));
        return;
    }
    if (fWaiting.size() >= MaxWaiting) {
        THttpAnswer answer = ErrorAnswer(503, "trop de pages en attente : reessayez dans 5 s");
        answer.Headers.emplace_back("Retry-After", "5");
        Respond(answer);
        return;
    }
    const uint64_t id = fNextWaiter++;
    fWaiting.emplace(id, TWaiter{*Since, Respond});
    auto* timer = new QTimer(&fTimers);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, &fTimers, [this, id, timer] {
        // Deleted later, as the timer is still emitting the signal that runs this code.
        timer->deleteLater();
        const auto found = fWaiting.find(id);
        if (found != fWaiting.end()) {
            const TWaiter waiter = std::move(found->second);
            fWaiting.erase(found);
            waiter.Respond(AnswerSince(waiter.Since));
        }
    });
    timer->start(fWaitMs);
}

THttpAnswer TChangeFeed::AnswerSince(uint64_t Since) const {
    // After 2500 changes the deque holds 501 to 2500: Since = 500 misses nothing, while 499 has
    // lost change 500 and gets tout with no clients. Below KeptChanges nothing has been dropped
    // yet.
    const bool known = Since <= fLast && (fChanges.empty() || Since + 1 >= fChanges.front().first ||
                                          fChanges.size() < KeptChanges);
    std::set<std::string> clients;
    std::vector<std::string> listed;
    for (const auto& [number, client] : fChanges) {
        if (known && number > Since && clients.insert(client).second) {
            listed.push_back(JsonString(client));
        }
    }
    return JsonAnswer(200, JsonObject({{"numero", std::to_string(fLast)},
                                       {"clients", JsonArray(listed)},
                                       {"tout", known ? "false" : "true"}}));
}
