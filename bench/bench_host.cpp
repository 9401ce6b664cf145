/*
 * Plays the host for a plug-in linked straight into the program. Loading hands over the callbacks,
 * then the model id, then runs init; defaults that arrive through addControl land in the table
 * that getControlValue reads. Each redraw sets the shared clock before calling the plug-in,
 * because getTime returns that clock.
 */
#include "bench_host.h"

#include <cstdio>
#include <cstdlib>

#include "host_interface/host_callbacks.h"
#include "plugin_state.h"

extern "C" {
void patchControl(void*, AddControlFn, void*, void*, GetControlValueFn, HostModelFn, HostModelFn,
                  GetTimeFn, void*, HostModelFn);
void assignID(int);
bool init();
void redraw_driver(int, int);
}

double BenchHost::controls[kControlCount + 1] = {};
double BenchHost::clock = 0.0;

void BenchHost::addControl(int id, const char*, float, float, float, float defaultValue) {
    if (id >= 1 && id <= kControlCount) {
        controls[id] = defaultValue;
    }
}

double BenchHost::getControlValue(int, int controlId) {
    return controlId >= 1 && controlId <= kControlCount ? controls[controlId] : 0.0;
}

void loadPlugin() {
    patchControl(nullptr, &BenchHost::addControl, nullptr, nullptr, &BenchHost::getControlValue,
                 &BenchHost::unused, &BenchHost::unused, &BenchHost::getTime, nullptr,
                 &BenchHost::unused);
    assignID(BenchHost::kModelId);
    if (!init()) {
        std::fprintf(stderr, "bench: the plug-in's init failed\n");
        std::abort();
    }
}

void reloadPlugin() {
    resetPluginState();
    // Zeroed before the load, so a value set by an earlier benchmark is gone and the defaults
    // registered during loading are kept.
    for (double& value : BenchHost::controls) {
        value = 0.0;
    }
    loadPlugin();
}

void redrawAt(double t) {
    BenchHost::clock = t;
    redraw_driver(BenchHost::kModelId, 0);
}
