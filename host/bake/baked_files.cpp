#include "bake/baked_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "bake/glb.h"
#include "bake/html_page.h"

namespace fs = std::filesystem;

namespace {

std::size_t writeFile(const BakedFile& file, const std::string& bytes) {
    std::ofstream out(file.where, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out.good()) {
        throw std::runtime_error("cannot write '" + file.name + "': " + std::strerror(errno));
    }
    return bytes.size();
}

}  // namespace

void checkBakedFileName(const std::string& path, const std::string& extension,
                        const std::string& what) {
    const fs::path file(path);
    std::error_code error;
    if (fs::is_directory(file, error) || file.extension() != extension) {
        throw std::runtime_error(what + ": '" + path + "' is not the name of a " + extension +
                                 " file");
    }
}

void setHostView(DrawRecording& recording, const Camera& camera, int width, int height,
                 const std::string& modelName) {
    recording.camera = {camera.view,  camera.yFovRadians, camera.aspectRatio,
                        camera.zNear, camera.zFar,        width,
                        height};
    recording.modelName = modelName;
}

WrittenBake writeBakedFiles(const DrawRecording& recording, const BakedFile& glb,
                            const BakedFile& html) {
    const Glb baked = glbOf(recording);
    WrittenBake written;
    written.notes = baked.notes;
    if (!glb.where.empty()) {
        written.glbBytes = writeFile(glb, baked.bytes);
    }
    if (!html.where.empty()) {
        written.htmlBytes = writeFile(html, htmlPage(recording, baked));
    }
    return written;
}
