#pragma once

// Two indices into a LinkForce's own particle list (not the system's).
struct IndexPair {
    int first = 0;
    int second = 0;
};
