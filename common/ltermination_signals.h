#pragma once
// SIGTERM and SIGINT turned into a call on the event loop's thread, so that a program without a
// window stops the way closing a window stops it: its own clean-up, then a normal exit.
// One instance at a time: the handlers are process-wide.
#include <QObject>
#include <functional>

class QSocketNotifier;

class TTerminationSignals {
public:
    // Installs the handlers; OnSignal runs on the event loop once a signal arrived.
    TTerminationSignals(QObject* Context, std::function<void()> OnSignal);
    ~TTerminationSignals();
    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

private:
    std::function<void()> fOnSignal;
    QSocketNotifier* fNotifier = nullptr;
};
