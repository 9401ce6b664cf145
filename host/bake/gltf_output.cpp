/*
 * Checks the output path up front, then bakes a recording to binary glTF and writes it to a staged
 * file. The constructor settles the folder and staged name, and bake() later hands that name to
 * writeGlb() along with the requested path, which serves for error messages.
 */
#include "gltf_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "gltf_bake.h"

namespace fs = std::filesystem;

namespace {

std::string existingFolder(const std::string& path) {
    checkGlbName(path, "--gltf");
    const fs::path file(path);
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
    // With an error_code, is_directory gives false instead of throwing, so a folder that cannot be
    // examined ends in the same message as an absent one.
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        throw std::runtime_error("--gltf: the folder of '" + path + "' does not exist");
    }
    return folder;
}

}  // namespace

void checkGlbName(const std::string& path, const std::string& what) {
    const fs::path file(path);
    std::error_code error;
    // The comparison is case-sensitive, so "a.GLB" is refused, as is an existing directory called
    // "a.glb".
    if (fs::is_directory(file, error) || file.extension() != ".glb") {
        throw std::runtime_error(what + ": '" + path + "' is not the name of a .glb file");
    }
}

WrittenGlb writeGlb(DrawRecording& recording, const Camera& camera, const std::string& file,
                    const std::string& name) {
    // The camera has to be in the recording before bakeGlb() reads it.
    recording.camera = {camera.view, camera.yFovRadians, camera.aspectRatio, camera.zNear,
                        camera.zFar};
    const BakedFile baked = bakeGlb(recording);
    std::FILE* out = std::fopen(file.c_str(), "wb");
    const bool written = out != nullptr && std::fwrite(baked.glb.data(), 1, baked.glb.size(),
                                                       out) == baked.glb.size();
    // errno is saved before fclose, which may change it.
    const int writeError = errno;
    // fclose comes before the test of written, so the file is closed even after a short write.
    if (out == nullptr || std::fclose(out) != 0 || !written) {
        throw std::runtime_error("cannot write '" + name + "': " + std::strerror(writeError));
    }
    return {baked.glb.size(), baked.notes};
}

// Members initialise in declaration order: existingFolder() throws on a bad path before files_ is
// built, and files_ exists before stage() is called on it.
GltfOutput::GltfOutput(const std::string& path)
    : path_(path), files_(existingFolder(path)), staged_(files_.stage(fs::path(path).filename())) {}

WrittenGlb GltfOutput::bake(DrawRecording& recording, const Camera& camera) {
    return writeGlb(recording, camera, staged_, path_);
}
