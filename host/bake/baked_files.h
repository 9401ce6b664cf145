#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bake/draw_recording.h"
#include "render/camera.h"

// Whether this build can write the web page (the demo's builds cannot).
bool webPageBuilt();

// Throws std::runtime_error with a one-line message naming what unless
// path names a file ending in extension (".glb", ".html"), not a directory,
// and this build can write such a file.
void checkBakedFileName(const std::string& path, const std::string& extension,
                        const std::string& what);

// Gives recording the host's view: its camera, the picture's size and the
// name of the model the plug-in draws.
void setHostView(DrawRecording& recording, const Camera& camera, int width, int height,
                 const std::string& modelName);

// A file to write: where (a temporary name the caller renames) and the name
// to show. An empty where: no such file.
struct BakedFile {
    std::string where, name;
};

// What writeBakedFiles wrote: the files' sizes in bytes, and what the user
// should know of how they were made.
struct WrittenBake {
    std::size_t glbBytes = 0, htmlBytes = 0;
    std::vector<std::string> notes;
};

// Writes recording as the binary glTF file glb and the web page html (which
// holds the same file). Throws std::runtime_error (one line) for what glTF
// cannot hold or a file that cannot be written.
WrittenBake writeBakedFiles(const DrawRecording& recording, const BakedFile& glb,
                            const BakedFile& html);
