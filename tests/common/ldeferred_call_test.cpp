#include "ldeferred_call.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include "support/qt_application.h"

namespace {

using namespace std::chrono_literals;

// Long enough that no test ever sees the timer fire by itself.
constexpr auto Never = 1h;

} // namespace

TEST(DeferredCall, NotDeferredEveryAskIsDoneAtOnce) {
    TQtApplicationForTests qt;
    int done = 0;
    TDeferredCall call(Never, [&] { ++done; });
    call.Request();
    call.Request();
    EXPECT_EQ(done, 2);
    call.Flush(); // nothing waits
    EXPECT_EQ(done, 2);
}

TEST(DeferredCall, DeferredAsksAreDoneOnceByTheTimerOrAtOnceByAFlush) {
    TQtApplicationForTests qt;
    int done = 0;
    TDeferredCall soon(
        1ms, [&] { ++done; }, true);
    soon.Request();
    soon.Request();
    EXPECT_EQ(done, 0); // the event loop has not come yet
    const QDeadlineTimer deadline(10000);
    while (done == 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_EQ(done, 1);

    TDeferredCall later(
        Never, [&] { ++done; }, true);
    later.Request();
    later.Request();
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 1);
    later.Flush();
    EXPECT_EQ(done, 2);
    later.Request(); // a new burst after the flush waits again
    later.SetDeferred(false);
    EXPECT_EQ(done, 3);
    later.Request();
    EXPECT_EQ(done, 4);
}
