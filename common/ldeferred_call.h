#pragma once
// An action asked for again and again but done once for all the asks of a moment: a file rewritten
// whole after every change, a window repainted after every change of its data. While deferral is
// on, the first ask starts a single-shot timer of the event loop and the asks until it fires are the
// same one; the action then sees the data as they stand. With deferral off, or without an
// application object whose event loop could fire the timer, every ask is done at once.
#include <chrono>
#include <functional>
#include <memory>

class QTimer;

class TDeferredCall {
public:
    TDeferredCall(std::chrono::milliseconds Delay, std::function<void()> Action, bool Deferred = false);
    ~TDeferredCall();
    TDeferredCall(const TDeferredCall&) = delete;
    TDeferredCall& operator=(const TDeferredCall&) = delete;

    void Request();
    // Does the action at once if an ask is waiting.
    void Flush();
    // Turning deferral off does the action still waiting: the program's way out, while what the
    // action needs is still there.
    void SetDeferred(bool Deferred);

private:
    std::chrono::milliseconds fDelay;
    std::function<void()> fAction;
    bool fDeferred;
    bool fPending = false;
    // Made on the first deferred ask, when the application object exists.
    std::unique_ptr<QTimer> fTimer;
};
