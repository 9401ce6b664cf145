#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

// Frames after the first advancing one allocate nothing. A benchmark that sees
// an allocation in a frame marks itself failed and says so on stderr; the
// run then ends with a non-zero status.
void requireNoAllocations(benchmark::State& state, std::uint64_t allocations, const char* what);
int allocationFailures();

// Plays the whole default story from a fresh load through redraw_driver in
// the real context, counting allocations per frame, with the rigidity mode
// on, off, and switched every few frames. Prints the counts; returns false
// (after saying why) if any frame after the first advancing one allocated.
// Must run before anything else has driven the plug-in.
bool checkStoryAllocations();
