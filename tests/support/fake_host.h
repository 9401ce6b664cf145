#pragma once

#include <map>
#include <string>
#include <vector>

#include "host_interface/control_id.h"
#include "host_interface/host_callbacks.h"
#include "session/plugin_entry_points.h"

// A scripted host for tests: keeps control values (the registered defaults
// unless a test sets one), owns the clock, and records what the plug-in asks.
struct FakeHost {
    struct Registration {
        int id;
        std::string label;
        float minimum, maximum, step, defaultValue;
    };

    std::vector<Registration> registrations;
    std::map<int, double> values;
    double time = 0.0;
    int timeReads = 0;
    int unregisteredReads = 0;  // reads of an id that was never registered: a plug-in fault
    std::vector<int> readModelIds;
    std::map<int, int> readsPerControl;

    FakeHost();  // becomes the host that the callbacks below serve
    ~FakeHost();

    void set(ControlId id, double value) { values[static_cast<int>(id)] = value; }
    int reads(ControlId id) const {
        auto it = readsPerControl.find(static_cast<int>(id));
        return it == readsPerControl.end() ? 0 : it->second;
    }
    void clearReads() {
        readModelIds.clear();
        readsPerControl.clear();
        timeReads = 0;
    }

    static void __cdecl addControl(int id, const char* label, float minimum, float maximum,
                                   float step, float defaultValue);
    static double __cdecl getControlValue(int modelId, int controlId);
    static double __cdecl getTime();
    static void __cdecl unused(int, int) {}
};

// Hands the plug-in a table whose used slots serve the current FakeHost.
void patchFakeHost(const PluginEntryPoints& entry);
