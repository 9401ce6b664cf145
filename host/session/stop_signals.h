#pragma once

#include <stdexcept>

// Ctrl+C, a kill and a closed terminal (SIGINT, SIGTERM, SIGHUP) ask a host
// program to stop: the handler notes the signal, and the program stops at
// its next frame boundary, where it is safe to remove its temporary files
// and say what happened. While the plug-in is inside a call, which may never
// return, the handler ends the run itself (plugin_faults.h). Either way the
// program exits with 128 + the signal's number, as a shell reports a program
// the signal ended.

// Installs the handlers; call once, early in main. A signal the program was
// started with ignored (nohup, a shell's background job) stays ignored.
void catchStopSignals();

// On a thread of the program's own that is not the run's (a worker): the
// stop signals are never delivered to it, so that they interrupt nothing it
// does and are taken by the thread that stops the run.
void blockStopSignals();

// The number of the first stop signal caught, or 0.
int caughtStopSignal();

// "SIGINT", "SIGTERM", "SIGHUP" (or "a signal" for any other).
const char* stopSignalName(int signal);

// What a program throws at a frame boundary once a stop signal came, so that
// every temporary file is removed on the way out.
class StopRequested : public std::runtime_error {
  public:
    explicit StopRequested(int signal);
    int signal() const { return signal_; }
    int exitCode() const { return 128 + signal_; }

  private:
    int signal_;
};

// Throws StopRequested if a stop signal has been caught.
void stopIfSignalled();
