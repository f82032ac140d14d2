#pragma once
// The one Qt application object of a test program. Communicators own Qt timers, which need it to
// exist. Unit tests call the tick handlers themselves, and run the event loop only to wait for what
// the program finishes on it later (a change's reply, once its save in a thread has ended), with a
// bounded wait; the end-to-end tests run the loop with bounded waits too.
#include <QCoreApplication>
#include <chrono>
#include <functional>

// Declared as a fixture's first member, so that it comes before any communicator.
struct TQtApplicationForTests {
    TQtApplicationForTests() {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "kestrune_tests";
            static char* argv[] = {name, nullptr};
            static QCoreApplication application(argc, argv);
        }
    }
};

// Runs the event loop until Done holds, for at most Limit; whether Done held.
inline bool ProcessEventsUntil(const std::function<bool()>& Done,
                               std::chrono::milliseconds Limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + Limit;
    while (!Done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
