#pragma once

// The plug-in keeps its state in one object that it never resets, for the
// whole load of the library. Tests and benchmarks that link its code put it
// back to its load-time value here, releasing the scene, to start from a
// fresh load.
void resetPluginState();
