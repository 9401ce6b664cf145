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

std::runtime_error cannotWrite(const BakedFile& file) {
    return std::runtime_error("cannot write '" + file.name + "': " + std::strerror(errno));
}

std::size_t writeFile(const BakedFile& file, const std::string& bytes) {
    std::ofstream out(file.where, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out.good()) {
        throw cannotWrite(file);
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
    WrittenBake written;
    if (html.where.empty()) {
        // The file alone goes straight to the disk.
        if (glb.where.empty()) {
            return written;
        }
        std::ofstream out(glb.where, std::ios::binary);
        if (!out) {
            throw cannotWrite(glb);
        }
        try {
            written.notes = writeGlb(recording, out).notes;
            out.close();
        } catch (const std::runtime_error&) {
            if (out.good()) {
                throw;  // what glTF cannot hold
            }
        }
        if (!out.good()) {
            throw cannotWrite(glb);
        }
        written.glbBytes = static_cast<std::size_t>(fs::file_size(glb.where));
        return written;
    }
    const Glb baked = glbOf(recording);
    written.notes = baked.notes;
    if (!glb.where.empty()) {
        written.glbBytes = writeFile(glb, baked.bytes);
    }
    written.htmlBytes = writeFile(html, htmlPage(recording, baked));
    return written;
}
