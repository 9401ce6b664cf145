#pragma once

#include "math/vec3.h"

// Unit normal e1 x e2; a cross product of length 0 is returned unchanged.
Vec3 faceNormal(const Vec3& e1, const Vec3& e2);

// Draws the ball's faces in the ball's frame, captures the ball's and the
// wall's frames (the wall itself is not drawn), then draws the sliding block
// and moves it on. Leaves the model-view matrix as it found it.
void drawScene();
