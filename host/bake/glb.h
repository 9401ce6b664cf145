#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "bake/draw_recording.h"

// A recording as one binary glTF 2.0 file (.glb), written with tinygltf:
//   - every glBegin ... glEnd of a frame as a primitive of one mesh, named
//     after the model. Its own positions are the first frame's, and each
//     later frame is a morph target holding the offset to that frame's
//     positions (named by frame in the mesh's extras.targetNames), chosen by
//     a weights animation with STEP interpolation at the frames' times.
//     Frames that draw a different set of primitives (another count, mode
//     or colour) get a mesh and node of their own, shown by an animated
//     scale in their frames only;
//   - every box as a unit cube mesh ("block") on a node whose translation,
//     rotation and scale are animated (STEP);
//   - materials from the colour and lighting in force, the host's camera
//     as a glTF camera and the enabled lights as KHR_lights_punctual
//     directional lights.
// The animation holds the last frame for one step, as long as the others.
struct Glb {
    std::string bytes;
    std::vector<std::string> notes;  // what the user should know of how it was made
    std::vector<float> frameTimes;   // each played frame's time in the file's animation
};

// Throws std::runtime_error, with a one-line message, for what glTF cannot
// hold (a number that is not finite, frame times that do not increase).
Glb glbOf(const DrawRecording& recording);

// The same written to out, which a long run's file need not wait for in
// memory: all but the bytes. Also throws std::runtime_error if out fails.
Glb writeGlb(const DrawRecording& recording, std::ostream& out);
