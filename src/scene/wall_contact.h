#pragma once

#include "math/vec3.h"

// Applies a captured OpenGL matrix (16 floats, column-major) to (p, 1). Only
// x, y and z are computed: no w and no division by it.
Vec3 transformPoint(Vec3 p, const float* m);

// Whether a world point lies inside the wall box, enlarged by 0.4 on every
// face. The box spans 0..width, 0..length, 0..height of the wall's frame
// captured at the last drawing. Before anything has been drawn that frame is
// all zeros and cannot be inverted: the answer is then false.
bool insideWallBox(Vec3 p);
