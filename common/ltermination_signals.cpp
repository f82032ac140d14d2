/*
 * Carries a termination signal out of the signal handler and onto the event loop: the handler
 * writes one byte into a socket pair, and a notifier watching the other end makes the loop read it
 * and run the callback.
 */
#include "ltermination_signals.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The write end is all a signal handler may touch: it writes one byte and returns.
int SignalPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(SignalPipe[0], &byte, 1);
}

} // namespace

TTerminationSignals::TTerminationSignals(QObject* Context, std::function<void()> OnSignal)
    : fOnSignal(std::move(OnSignal)) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, SignalPipe) != 0) {
        // Without the pair no handler is installed, and OnSignal never runs.
        return;
    }
    fNotifier = new QSocketNotifier(SignalPipe[1], QSocketNotifier::Read, Context);
    QObject::connect(fNotifier, &QSocketNotifier::activated, Context, [this] {
        char byte;
        // The byte must be taken out, or the notifier would keep firing for it.
        [[maybe_unused]] const ssize_t got = read(SignalPipe[1], &byte, 1);
        fOnSignal();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

TTerminationSignals::~TTerminationSignals() {
    // Handlers go first, so that a late signal cannot write to a closed descriptor.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    delete fNotifier;
    for (int& fd : SignalPipe) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
}
