#pragma once

// SIGINT, SIGTERM and SIGHUP ask the viewer to stop. The handler only notes
// the signal; the viewer stops at its next frame boundary, where unwinding
// removes its unfinished files, and exits with 128 + the signal's number, as
// a shell reports a process that the signal ended.

// From now on the three signals are noted instead of ending the process,
// except any that the process was started with ignored.
void catchStopSignals();

// The first of them that came, or 0.
int stopSignal();

// "SIGINT", "SIGTERM" or "SIGHUP".
const char* stopSignalName(int signal);
