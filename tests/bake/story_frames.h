#pragma once

#include <tiny_gltf.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

// What the stories' tests read of a run: the frames its trace says the
// plug-in drew, and the same frames in its glTF file and page.

// What the trace says of one frame of the plug-in's drawing.
struct TracedFrame {
    double time = NAN;
    std::array<double, 16> ballMatrix{};  // the model-view read back before the ball's triangles
    std::vector<std::array<double, 3>> vertices;
    std::array<double, 3> boxTranslation{}, boxSize{};
    std::array<double, 4> boxRotation{};  // degrees, axis
};

// Each frame of the boundary trace at path.
std::vector<TracedFrame> tracedFrames(const std::string& path);

// A vertex through the matrix, as OpenGL's column-major product.
std::array<float, 3> world(const std::array<double, 16>& m, const std::array<double, 3>& v);

// The positions of a primitive of the mesh of node at a time, as an importer
// computes them: its own plus each morph target by its weight at that time,
// in float.
std::vector<float> drawingAt(const tinygltf::Model& model, int node, float time, int primitive = 0);

// How many floats lie from a to b: 0 when equal, 1 for neighbours.
long floatSteps(float a, float b);

// The bytes of a page's glb: the base64 text of its bake-glb element.
std::string glbInPage(const std::string& page);
