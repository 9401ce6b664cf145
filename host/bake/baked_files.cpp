#include "bake/glb_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "bake/glb.h"

namespace fs = std::filesystem;

void checkGlbName(const std::string& path, const std::string& what) {
    const fs::path file(path);
    std::error_code error;
    if (fs::is_directory(file, error) || file.extension() != ".glb") {
        throw std::runtime_error(what + ": '" + path + "' is not the name of a .glb file");
    }
}

WrittenGlbFile writeGlbFile(DrawRecording& recording, const Camera& camera, const std::string& file,
                            const std::string& name) {
    recording.camera = {camera.view, camera.yFovRadians, camera.aspectRatio, camera.zNear,
                        camera.zFar};
    std::ofstream out(file, std::ios::binary);
    if (!out) {
        throw std::runtime_error("cannot write '" + name + "': " + std::strerror(errno));
    }
    WrittenGlbFile written;
    try {
        written.notes = writeGlb(recording, out);
        out.close();
    } catch (const std::runtime_error& error) {
        if (out.good()) {
            throw;  // what glTF cannot hold
        }
    }
    if (!out.good()) {
        throw std::runtime_error("cannot write '" + name + "': " + std::strerror(errno));
    }
    written.bytes = static_cast<std::size_t>(fs::file_size(file));
    return written;
}
