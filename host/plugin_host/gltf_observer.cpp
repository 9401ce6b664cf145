// The --gltf file: what the plug-in draws in the run, recorded call by call
// and written as one .glb file, staged as the run's other files are.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bake/draw_recorder.h"
#include "bake/glb.h"
#include "bake/glb_file.h"
#include "plugin_host/run_observer.h"
#include "session/timeline.h"
#include "staging/output_files.h"

namespace fs = std::filesystem;

namespace {

std::string existingFolder(const std::string& path) {
    checkGlbName(path, "--gltf");
    const fs::path file(path);
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        throw std::runtime_error("--gltf: the folder of '" + path + "' does not exist");
    }
    return folder;
}

class GltfObserver : public RunObserver {
  public:
    // Checks that path names a .glb file in a folder that exists and can be
    // written, and that glTF can hold the run's frame times; throws
    // std::runtime_error with a one-line message if not.
    GltfObserver(const std::string& path, const std::vector<double>& times)
        : path_(path), files_(existingFolder(path)) {
        try {
            checkGlbTimes(times);
        } catch (const std::runtime_error& error) {
            throw std::runtime_error(std::string("--gltf: ") + error.what());
        }
        staged_ = files_.stage(fs::path(path).filename());
    }

    // The hooks pass on only the plug-in's own calls, made inside its entry
    // points (boundary_observer.h), so the recorder follows the whole run:
    // the start-up's calls and each frame's.
    void runStarts() override { following_.emplace(&recorder_); }
    void frameStarts(double time) override { recorder_.beginFrame(time); }
    void frameEnds() override {
        try {
            checkGlbFrame(recorder_.recording(), recorder_.recording().frames.size() - 1);
        } catch (const std::runtime_error& error) {
            throw std::runtime_error(std::string("--gltf: ") + error.what());
        }
    }

    void runEnds(const Camera& camera) override {
        following_.reset();
        written_ = writeGlbFile(recorder_.recording(), camera, staged_, path_);
    }

    void commit() override { files_.commit(); }

    // The file's name and notes, after the run's other files.
    void report(int framesPlayed) const override {
        std::printf("  %s (glTF 2.0, %d frame%s, %zu bytes)\n", path_.c_str(), framesPlayed,
                    framesPlayed == 1 ? "" : "s", written_.bytes);
        for (const std::string& note : written_.notes) {
            std::printf("plugin-host: glTF: %s\n", note.c_str());
        }
    }

  private:
    std::string path_;
    OutputFiles files_;
    std::string staged_;
    DrawRecorder recorder_;
    std::optional<Following> following_;  // ends before the recorder
    WrittenGlbFile written_;
};

}  // namespace

std::unique_ptr<RunObserver> runObserver(const Options& options) {
    // --list-controls plays no frame and writes no glTF file.
    if (options.gltfPath.empty() || options.listControls) {
        return std::make_unique<RunObserver>();
    }
    // The times the run will draw its frames at, as played_frames.cpp plays them.
    std::vector<double> times;
    for (Timeline timeline(options.start, options.step); timeline.frame() < options.frames;
         timeline.advance()) {
        times.push_back(timeline.time());
    }
    return std::make_unique<GltfObserver>(options.gltfPath, times);
}
