#pragma once

#include <cstdint>

// A program that links counting_allocator.cpp replaces the global allocation
// functions: every call is counted, so that a test or a benchmark sees
// whether a stretch of code allocated at all (the plug-in's containers and
// any C++ library it calls), and an allocation can be made to fail on purpose.

// Calls of operator new (any form) so far.
std::uint64_t allocationCount();

// Lets the next `successes` allocations succeed and makes the ones after
// them throw std::bad_alloc (or return null for the nothrow forms); a
// negative count lets every allocation succeed again.
void failAllocationsAfter(long successes);
