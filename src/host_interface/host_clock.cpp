/*
 * Defines a clock global, separate from HostState's currentTime, zero until written.
 */
#include "host_interface/host_clock.h"

double currentTime = 0.0;
