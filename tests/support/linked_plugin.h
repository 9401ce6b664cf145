#pragma once

#include "fake_host.h"

// The plug-in's code linked into the test itself, so that tests can look at
// its state. Its state lives in globals that the plug-in never resets; tests
// reset it here to start each case from a fresh load.
PluginEntryPoints linkedPlugin();
void resetPluginState();
