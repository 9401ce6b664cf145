#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "bake/draw_recording.h"

// A recording as one binary glTF 2.0 file (.glb), written with tinygltf:
//   - every glBegin ... glEnd of a frame as a primitive of one mesh, the
//     frames as its morph targets, one a frame, chosen by a weights
//     animation with STEP interpolation at the frames' times. The mesh's own
//     positions are all zero and each target holds a frame's positions
//     themselves, so base + 1 x target gives back each recorded coordinate
//     exactly, in any importer. Frames that draw a different set of
//     primitives (another count, mode or colour) get a mesh and node of
//     their own, shown by an animated scale in their frames only;
//   - every box as a unit cube mesh on a node whose translation, rotation
//     and scale are animated (STEP);
//   - materials from the colour and lighting in force, the camera as a
//     glTF camera and the enabled lights as KHR_lights_punctual lights.
struct Glb {
    std::string bytes;
    std::vector<std::string> notes;  // what the user should know of how it was made
};

// Writes the file to out and gives the notes. Throws std::runtime_error,
// with a one-line message, for what glTF cannot hold (a number that is not
// finite, frame times that do not increase) or a stream that fails.
std::vector<std::string> writeGlb(const DrawRecording& recording, std::ostream& out);

// The same, into memory.
Glb glbOf(const DrawRecording& recording);

// What writeGlb would refuse of one frame of recording (a number that is not
// finite), thrown as writeGlb throws it: a run checks each frame as it is
// recorded and stops there, not at its end. As cheap as the frame is small.
void checkGlbFrame(const DrawRecording& recording, std::size_t frame);

// What writeGlb would refuse of the frames' times (a time that is not
// finite, or not after the one before as a float), known before the first
// frame; thrown as writeGlb throws it.
void checkGlbTimes(const std::vector<double>& times);
