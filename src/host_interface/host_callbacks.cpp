/*
 * Forwards control reads to the host; getControlValue must be set beforehand.
 */
#include "host_interface/host_callbacks.h"

#include "host_interface/host_state.h"

double readControl(ControlId id) {
    const HostState& host = hostState();
    return host.hostCallbacks.getControlValue(host.modelId, static_cast<int>(id));
}
