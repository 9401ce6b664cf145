#pragma once

#include "host_interface/host_state.h"
#include "math/vec3.h"

// The wall matrix changes only when a frame is drawn, while the contact pass
// tests every particle against it: its inverse is kept with the matrix it
// came from, and worked out again only when the matrix's bits differ from
// those. The same bits in give the same inverse (or the same singular matrix)
// out. It starts as the all-zero matrix, which has no inverse.
struct KeptInverse {
    float matrix[16] = {};
    float inverse[16] = {};
    bool singular = true;
};

// Applies a captured OpenGL matrix (16 floats, column-major) to (p, 1). Only
// x, y and z are computed: no w and no division by it.
Vec3 transformPoint(Vec3 p, const float* m);

// Whether a world point lies inside the wall box, enlarged by 0.4 on every
// face. The box spans 0..width, 0..length, 0..height (controls read from the
// host) of the wall's frame given by wallMatrix, the one captured at the last
// drawing; kept holds that matrix's inverse and is brought up to date here.
// Before anything has been drawn that frame is all zeros and cannot be
// inverted: the answer is then false.
bool insideWallBox(const HostState& host, const float (&wallMatrix)[16], KeptInverse& kept, Vec3 p);
