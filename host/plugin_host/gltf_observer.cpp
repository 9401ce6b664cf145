// The --gltf file: what the plug-in draws in the run, recorded call by call
// and written as one .glb file, one of the run's files.
#include <cstdio>
#include <optional>
#include <string>

#include "bake/draw_recorder.h"
#include "bake/glb_file.h"
#include "plugin_host/run_observer.h"

namespace {

class GltfObserver : public RunObserver {
  public:
    // The file at path, one of files (which has checked it).
    GltfObserver(const std::string& path, RunFiles& files) : path_(path), files_(files) {}

    // The hooks pass on only the plug-in's own calls, made inside its entry
    // points (boundary_observer.h), so the recorder follows the whole run:
    // the start-up's calls and each frame's.
    void runStarts() override { following_.emplace(&recorder_); }
    void frameStarts(double time) override { recorder_.beginFrame(time); }

    void runEnds(const Camera& camera) override {
        following_.reset();
        written_ = writeGlbFile(recorder_.recording(), camera, files_.stagePath(path_), path_);
    }

    // The file's name and notes, after the run's other files.
    void report(int framesPlayed, std::FILE* out) const override {
        std::fprintf(out, "  %s (glTF 2.0, %d frame%s, %zu bytes)\n", path_.c_str(), framesPlayed,
                     framesPlayed == 1 ? "" : "s", written_.bytes);
        for (const std::string& note : written_.notes) {
            std::fprintf(out, "plugin-host: glTF: %s\n", note.c_str());
        }
    }

  private:
    std::string path_;
    RunFiles& files_;
    DrawRecorder recorder_;
    std::optional<Following> following_;  // ends before the recorder
    WrittenGlbFile written_;
};

}  // namespace

std::unique_ptr<RunObserver> runObserver(const Options& options, RunFiles& files) {
    // --list-controls plays no frame and writes no glTF file.
    if (options.gltfPath.empty() || options.listControls) {
        return std::make_unique<RunObserver>();
    }
    return std::make_unique<GltfObserver>(options.gltfPath, files);
}
