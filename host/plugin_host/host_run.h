#pragma once

#include "command_line/options.h"

// One run of plugin-host as the options ask: checks the files, sets up the
// session, plays the frames, commits the files and reports them. Gives the
// exit code; throws std::runtime_error (one line) for what went wrong, and
// StopRequested for a stop signal, with no file written or changed.
int run(Options options);
