#include "gltf_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "gltf_bake.h"

namespace fs = std::filesystem;

namespace {

std::string checkedFolder(const std::string& path) {
    const fs::path file(path);
    std::error_code error;
    if (fs::is_directory(file, error) || file.extension() != ".glb") {
        throw std::runtime_error("--gltf: '" + path + "' is not the name of a .glb file");
    }
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
    if (!fs::is_directory(folder, error)) {
        throw std::runtime_error("--gltf: the folder of '" + path + "' does not exist");
    }
    return folder;
}

}  // namespace

GltfOutput::GltfOutput(const std::string& path)
    : path_(path), files_(checkedFolder(path)), staged_(files_.stage(fs::path(path).filename())) {}

std::vector<std::string> GltfOutput::bake(const Camera& camera) {
    DrawRecording& recording = recorder_.recording();
    recording.camera = {camera.view, camera.yFovRadians, camera.aspectRatio, camera.zNear,
                        camera.zFar};
    const BakedFile baked = bakeGlb(recording);
    std::FILE* file = std::fopen(staged_.c_str(), "wb");
    const bool written = file != nullptr && std::fwrite(baked.glb.data(), 1, baked.glb.size(),
                                                        file) == baked.glb.size();
    const int writeError = errno;
    if (file == nullptr || std::fclose(file) != 0 || !written) {
        throw std::runtime_error("cannot write '" + path_ + "': " + std::strerror(writeError));
    }
    size_ = baked.glb.size();
    return baked.notes;
}

std::size_t GltfOutput::commit() {
    files_.commit();
    return size_;
}
