#pragma once

#include <cstdint>

// Every call of the global allocation functions in this program, counted.
// The benchmark binary replaces operator new, so anything that allocates
// through it (the plug-in's containers, and any C++ library it calls) shows.
std::uint64_t allocationCount();
