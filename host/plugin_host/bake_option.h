#pragma once

// plugin-host's --gltf: the recorder that follows the played frames and the
// file they are baked into. A build without the bake (Windows: tinygltf has
// no MinGW build here) refuses --gltf on the command line, and this glue
// then only passes the frames through.

#include <cstdio>
#include <memory>
#include <string>

#include "render/camera.h"

#if defined(ZORBEL_BAKE)
#include "bake/draw_recorder.h"
#include "bake/glb_file.h"

struct Bake {
    explicit Bake(const std::string& path) : output(path) {}
    GltfOutput output;
    DrawRecorder recorder;
    WrittenGlbFile written;
};

inline DrawRecorder* recorderOf(Bake* bake) {
    return bake != nullptr ? &bake->recorder : nullptr;
}

inline void bakeFrames(Bake& bake, const Camera& camera) {
    bake.written = bake.output.write(bake.recorder.recording(), camera);
}

// The baked file's name and notes, after the run's other files.
inline void reportBake(const Bake& bake, int frames) {
    std::printf("  %s (glTF 2.0, %d frame%s, %zu bytes)\n", bake.output.path().c_str(), frames,
                frames == 1 ? "" : "s", bake.written.bytes);
    for (const std::string& note : bake.written.notes) {
        std::printf("plugin-host: glTF: %s\n", note.c_str());
    }
}
#else
class DrawRecorder;

template <typename Draw>
void recordFrame(DrawRecorder*, double, Draw&& draw) {
    draw();
}
template <typename Start>
auto recordStart(DrawRecorder*, Start&& start) {
    return start();
}

struct Bake {
    explicit Bake(const std::string&) {}
    struct {
        void commit() {}
    } output;
};
inline DrawRecorder* recorderOf(Bake*) {
    return nullptr;
}
inline void bakeFrames(Bake&, const Camera&) {}
inline void reportBake(const Bake&, int) {}
#endif
