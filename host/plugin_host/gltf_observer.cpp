// The --gltf file and the --html page: what the plug-in draws in the run,
// recorded call by call and written as one .glb file and as a web page that
// plays it, among the run's files.
#include <cstdio>
#include <optional>
#include <string>

#include "bake/baked_files.h"
#include "bake/draw_recorder.h"
#include "plugin_host/run_observer.h"

namespace {

class BakeObserver : public RunObserver {
  public:
    // The files the options name, among files (which has checked them).
    BakeObserver(const Options& options, RunFiles& files)
        : glbPath_(options.gltfPath),
          htmlPath_(options.htmlPath),
          width_(options.width),
          height_(options.height),
          files_(files) {}

    // The hooks pass on only the plug-in's own calls, made inside its entry
    // points (boundary_observer.h), so the recorder follows the whole run:
    // start-up and every frame.
    void runStarts() override { following_.emplace(&recorder_); }
    void frameStarts(double time) override { recorder_.beginFrame(time); }

    void runEnds(const Camera& camera, const std::string& modelName) override {
        following_.reset();
        setHostView(recorder_.recording(), camera, width_, height_, modelName);
        glb_ = staged(glbPath_);
        html_ = staged(htmlPath_);
        written_ = writeBakedFiles(recorder_.recording(), glb_, html_);
    }

    // The files' names and notes, after the run's other files.
    void report(int framesPlayed, std::FILE* out) const override {
        const std::string frames =
            std::to_string(framesPlayed) + (framesPlayed == 1 ? " frame" : " frames");
        if (!glb_.name.empty()) {
            std::fprintf(out, "  %s (glTF 2.0, %s, %zu bytes)\n", glb_.name.c_str(), frames.c_str(),
                         written_.glbBytes);
        }
        if (!html_.name.empty()) {
            std::fprintf(out, "  %s (web page, %s, %zu bytes)\n", html_.name.c_str(),
                         frames.c_str(), written_.htmlBytes);
        }
        for (const std::string& note : written_.notes) {
            std::fprintf(out, "plugin-host: glTF: %s\n", note.c_str());
        }
    }

  private:
    BakedFile staged(const std::string& path) {
        return path.empty() ? BakedFile{} : BakedFile{files_.stagePath(path), path};
    }

    std::string glbPath_, htmlPath_;
    int width_, height_;
    RunFiles& files_;
    BakedFile glb_, html_;
    DrawRecorder recorder_;
    std::optional<Following> following_;  // ends before the recorder
    WrittenBake written_;
};

}  // namespace

std::unique_ptr<RunObserver> runObserver(const Options& options, RunFiles& files) {
    // --list-controls plays no frame and writes no file of the bake.
    if ((options.gltfPath.empty() && options.htmlPath.empty()) || options.listControls) {
        return std::make_unique<RunObserver>();
    }
    return std::make_unique<BakeObserver>(options, files);
}
