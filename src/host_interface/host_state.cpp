/*
 * Reads controls through the stored callback, which must be set.
 */
#include "host_interface/host_state.h"

double readControl(const HostState& host, ControlId id) {
    return host.hostCallbacks.getControlValue(host.modelId, static_cast<int>(id));
}
