#include "lgive_way.h"

namespace {

// The loop's thread alone computes and serves requests; another thread has no scope of its own.
thread_local TGiveWayScope* Innermost = nullptr;

} // namespace

TGiveWayScope::TGiveWayScope(std::function<void()> Handler, std::chrono::milliseconds Interval)
    : fHandler(std::move(Handler)), fInterval(Interval), fLast(std::chrono::steady_clock::now()),
      fOuter(Innermost) {
    Innermost = this;
}

TGiveWayScope::~TGiveWayScope() {
    Innermost = fOuter;
}

void TGiveWayScope::GiveWay() {
    const auto now = std::chrono::steady_clock::now();
    if (fRunning || now - fLast < fInterval) {
        return;
    }
    fRunning = true;
    fHandler();
    fRunning = false;
    fLast = std::chrono::steady_clock::now();
}

void GiveWay() {
    if (Innermost != nullptr) {
        Innermost->GiveWay();
    }
}
