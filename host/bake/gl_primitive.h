#pragma once

#include <cstddef>
#include <vector>

// An OpenGL primitive (glBegin's mode, n vertices) as glTF draws it: mode
// becomes glTF's, and order the primitive's vertices in glTF's order, those
// of a quad, quad strip or polygon made triangles of the same corners and
// turn, an incomplete line or triangle left out. False if OpenGL draws
// nothing of it (too few vertices, no such mode).
bool gltfVertices(unsigned glMode, std::size_t n, int& mode, std::vector<std::size_t>& order);
