/*
 * Runs the action at once or through a timer that ends in Flush, with fPending telling whether a
 * request waits.
 */
#include "ldeferred_call.h"

#include <QCoreApplication>
#include <QTimer>

TDeferredCall::TDeferredCall(std::chrono::milliseconds Delay, std::function<void()> Action, bool Deferred)
    : fDelay(Delay), fAction(std::move(Action)), fDeferred(Deferred) {}

// Defined here, where QTimer is a complete type; a request still waiting is dropped.
TDeferredCall::~TDeferredCall() = default;

void TDeferredCall::Request() {
    if (!fDeferred || !QCoreApplication::instance()) {
        fAction();
        return;
    }
    if (fPending) {
        return;
    }
    fPending = true;
    if (!fTimer) {
        fTimer = std::make_unique<QTimer>();
        fTimer->setSingleShot(true);
        fTimer->setInterval(fDelay);
        QObject::connect(fTimer.get(), &QTimer::timeout, [this] { Flush(); });
    }
    fTimer->start();
}

void TDeferredCall::Flush() {
    if (!fPending) {
        return;
    }
    // Cleared before the action runs, so that a Request made by the action itself starts a new
    // wait instead of being lost.
    fPending = false;
    fTimer->stop();
    fAction();
}

void TDeferredCall::SetDeferred(bool Deferred) {
    fDeferred = Deferred;
    if (!Deferred) {
        Flush();
    }
}
