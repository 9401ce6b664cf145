#pragma once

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
// face. The box spans 0..width, 0..length, 0..height of the wall's frame
// captured at the last drawing. Before anything has been drawn that frame is
// all zeros and cannot be inverted: the answer is then false.
bool insideWallBox(Vec3 p);
