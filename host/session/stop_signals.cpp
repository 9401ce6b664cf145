#include "session/stop_signals.h"

#include <csignal>
#include <string>

namespace {

// All the handler may touch: a signal handler can only safely store to a
// volatile sig_atomic_t.
volatile std::sig_atomic_t caught = 0;

extern "C" void noteStopSignal(int signal) {
    if (caught == 0) {
        caught = signal;
    }
}

std::string describe(int signal) {
    return std::string("stopped by ") + stopSignalName(signal);
}

}  // namespace

void catchStopSignals() {
#if defined(_WIN32)
    std::signal(SIGINT, noteStopSignal);
    std::signal(SIGTERM, noteStopSignal);
#else
    struct sigaction action = {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    // Writes and reads in flight finish; the frame loop looks at the flag.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // One the program was started with ignored stays ignored: nohup's
        // SIGHUP, a background job's SIGINT.
        struct sigaction before = {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(signal, &action, nullptr);
    }
#endif
}

int caughtStopSignal() {
    return caught;
}

const char* stopSignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
#if !defined(_WIN32)
        case SIGHUP:
            return "SIGHUP";
#endif
        default:
            return "a signal";
    }
}

StopRequested::StopRequested(int signal) : std::runtime_error(describe(signal)), signal_(signal) {}

void stopIfSignalled() {
    if (const int signal = caught; signal != 0) {
        throw StopRequested(signal);
    }
}
