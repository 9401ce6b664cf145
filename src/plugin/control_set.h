#pragma once

#include "host_interface/control_id.h"
#include "host_interface/host_callbacks.h"

// One slider as declared to the host. The floats are exactly what the host
// receives; a default may lie outside its range and is passed on unchanged.
struct ControlDeclaration {
    ControlId id;
    const char* label;
    float minimum;
    float maximum;
    float step;
    float defaultValue;
};

extern const ControlDeclaration controlDeclarations[kControlCount];

// Declares the 19 controls through the host's add-control callback, in
// identifier order.
void registerControls(const HostCallbacks& callbacks);
