#pragma once
// A repeating timer of the event loop: every Interval milliseconds OnTick runs on the loop's thread.
#include <QTimer>
#include <functional>

inline void StartTimer(QTimer& Timer, int Interval, std::function<void()> OnTick) {
    Timer.setInterval(Interval);
    QObject::connect(&Timer, &QTimer::timeout, std::move(OnTick));
    Timer.start();
}
