#include "host_interface/host_callbacks.h"

HostCallbacks hostCallbacks;
std::int32_t modelId = 0;
