#pragma once
// SIGTERM and SIGINT turned into a call on the event loop's thread, so that a headless server
// stops the way closing the window stops it: final save, then a clean exit.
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
