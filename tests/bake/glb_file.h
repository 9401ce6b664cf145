#pragma once

#include <tiny_gltf.h>

#include <string>
#include <vector>

// A .glb read back with tinygltf, as an importer reads it; a failure of the
// test if it does not read.
tinygltf::Model readGlb(const std::string& bytes);

// An accessor's floats, component after component.
std::vector<float> floatsOf(const tinygltf::Model& model, int accessor);

// The node named so; a failure of the test (and -1) if there is none.
int nodeNamed(const tinygltf::Model& model, const std::string& name);

// The sampler output of node's channel for path, STEP, or empty.
std::vector<float> channelValues(const tinygltf::Model& model, int node, const std::string& path);

// What node's channel for path gives at time t as STEP plays it: the value
// of the last key at or before t (before the first, the first's); empty if
// there is no such channel.
std::vector<float> sampledAt(const tinygltf::Model& model, int node, const std::string& path,
                             float time);

// The reference validator's verdict on a file.
struct Validation {
    int exitCode = -1;
    std::string report;
};
Validation validateGlb(const std::string& path);
