#pragma once

#include "fake_host.h"
#include "plugin_state.h"

// The plug-in's code linked into the test itself, so that tests can look at
// its state (resetPluginState starts a case from a fresh load).
PluginEntryPoints linkedPlugin();

// A fresh load of the linked plug-in, handed the current FakeHost's table and
// initialised; the result is init's.
bool loadLinkedPlugin();
