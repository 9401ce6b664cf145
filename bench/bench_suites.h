#pragma once

// The benchmark suites of this binary, registered by main in this order.

// The plug-in's frame: simulation by phase and rigidity mode, whole
// redraw_driver calls, the wall test and the 4x4 inverse.
void registerFrameBenchmarks();

// The engine at scale against the flat baseline.
void registerScaleBenchmarks();

// Steps the engine (both link layouts) and the flat baseline side by side from
// one lattice and compares every position, velocity, force and link mark bit
// for bit. Prints the outcome; false, after saying where they differ, if they
// do or if the lattice misses a branch of the link rule.
bool checkFlatBaselineMatchesEngine();
