#pragma once

#include "host_interface/control_id.h"

// The host side of the benchmarks: the plug-in's entry points linked in, the
// control values in a fixed table (the registered defaults unless a benchmark
// sets one) and a clock that the benchmark sets. Its callbacks allocate
// nothing and do next to nothing, so what the benchmarks time and count is the
// plug-in's own work.
struct BenchHost {
    static constexpr int kModelId = 3;

    static double controls[kControlCount + 1];  // by control id; slot 0 unused
    static double clock;

    static void set(ControlId id, double value) { controls[static_cast<int>(id)] = value; }

    static void addControl(int id, const char* label, float minimum, float maximum, float step,
                           float defaultValue);
    static double getControlValue(int modelId, int controlId);
    static double getTime() { return clock; }
    static void unused(int, int) {}
};

// Hands the plug-in the callback table, assigns the model id and runs init,
// as a host does once per load. Aborts if init fails.
void loadPlugin();

// The plug-in as a fresh load of the library would have it: its scene
// released, every variable it sets at load set again, then loaded as above.
// Only the benchmarks do this; the plug-in itself keeps its scene until
// unloaded.
void reloadPlugin();

// One redraw_driver call at host time t; needs a current OpenGL context.
void redrawAt(double t);
