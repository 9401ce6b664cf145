/*
 * Serves the plug-in's host callbacks from one FakeHost at a time. The callbacks are static and
 * get no context argument, so they find their host through current, which the most recently
 * constructed FakeHost takes over.
 */
#include "fake_host.h"

namespace {
FakeHost* current = nullptr;
}

FakeHost::FakeHost() {
    current = this;
}
FakeHost::~FakeHost() {
    // A newer host may have taken over, and must stay in place when an older one goes.
    if (current == this) {
        current = nullptr;
    }
}

void __cdecl FakeHost::addControl(int id, const char* label, float minimum, float maximum,
                                  float step, float defaultValue) {
    current->registrations.push_back({id, label, minimum, maximum, step, defaultValue});
    // emplace keeps a value that was set before the control was registered.
    current->values.emplace(id, defaultValue);
}

double __cdecl FakeHost::getControlValue(int modelId, int controlId) {
    current->readModelIds.push_back(modelId);
    ++current->readsPerControl[controlId];
    auto it = current->values.find(controlId);
    if (it == current->values.end()) {
        ++current->unregisteredReads;
        return 0.0;
    }
    return it->second;
}

double __cdecl FakeHost::getTime() {
    ++current->timeReads;
    return current->time;
}

void patchFakeHost(const PluginEntryPoints& entry) {
    entry.patchControl(nullptr, &FakeHost::addControl, nullptr, nullptr, &FakeHost::getControlValue,
                       &FakeHost::unused, &FakeHost::unused, &FakeHost::getTime, nullptr,
                       &FakeHost::unused);
}
