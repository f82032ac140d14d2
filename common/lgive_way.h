#pragma once
// A long computation on the event loop's thread gives way now and then to what waits beside it
// (the other workstations' short requests), so that none of them waits for its end. It calls
// GiveWay() at points where that work may safely run; while a TGiveWayScope is open, the scope's
// handler then runs, at most once per interval. Outside a scope GiveWay() does nothing, at the
// cost of one test.
#include <chrono>
#include <functional>

class TGiveWayScope {
public:
    // The innermost open scope's handler is the one that runs.
    TGiveWayScope(std::function<void()> Handler, std::chrono::milliseconds Interval);
    ~TGiveWayScope();
    TGiveWayScope(const TGiveWayScope&) = delete;
    TGiveWayScope& operator=(const TGiveWayScope&) = delete;

    // Runs the handler when the interval has passed since it last ran, or since the scope opened.
    void GiveWay();

private:
    std::function<void()> fHandler;
    std::chrono::steady_clock::duration fInterval;
    std::chrono::steady_clock::time_point fLast;
    TGiveWayScope* fOuter;
    // Whether the handler is running: what it runs may give way in turn, but must not run it again.
    bool fRunning = false;
};

void GiveWay();
