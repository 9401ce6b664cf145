#pragma once

#include <string>
#include <vector>

#include "bake/draw_recording.h"
#include "render/camera.h"

// Throws std::runtime_error with a one-line message naming what unless
// path names a .glb file (not a directory).
void checkGlbName(const std::string& path, const std::string& what);

// What writeGlbFile wrote: its size in bytes, and what the user should know
// of how it was made.
struct WrittenGlbFile {
    std::size_t bytes = 0;
    std::vector<std::string> notes;
};

// Writes recording, seen from the host's camera, as the .glb file at file
// (a temporary name the caller renames; name is the one to show). Throws
// std::runtime_error (one line) for what glTF cannot hold or a file that
// cannot be written.
WrittenGlbFile writeGlbFile(DrawRecording& recording, const Camera& camera, const std::string& file,
                            const std::string& name);
