#pragma once
// The one Qt application object of a test program. Communicators own Qt timers, which need it to
// exist. Unit tests never run the event loop, so no timer fires there: they call the tick
// handlers themselves; the end-to-end tests run the loop with bounded waits.
#include <QCoreApplication>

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
