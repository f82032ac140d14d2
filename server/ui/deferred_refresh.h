#pragma once
// Repaints once the event loop is reached again, however many changes the data went through in
// between: a request that adds ten log lines costs one repaint.
#include <QObject>
#include <QTimer>
#include <functional>

class TDeferredRefresh {
public:
    TDeferredRefresh(QObject* Context, std::function<void()> Refresh)
        : fContext(Context), fRefresh(std::move(Refresh)) {}

    void Request() {
        if (fPending) {
            return;
        }
        fPending = true;
        QTimer::singleShot(0, fContext, [this] {
            fPending = false;
            fRefresh();
        });
    }

private:
    QObject* fContext;
    std::function<void()> fRefresh;
    bool fPending = false;
};
