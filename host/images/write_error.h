#pragma once

#include <stdexcept>
#include <string>

// "cannot write KIND file 'PATH': REASON", the reason the system's for the
// last call that failed (errno), for the writers' errors.
std::runtime_error writeError(const std::string& kind, const std::string& path);
