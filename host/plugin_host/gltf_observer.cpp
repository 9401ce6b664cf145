// The --gltf file and the --html page: what the plug-in draws in the run,
// recorded call by call and written as one .glb file and as a web page
// that plays it, staged as the run's other files are.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "bake/baked_files.h"
#include "bake/draw_recorder.h"
#include "plugin_host/run_observer.h"
#include "staging/staged_files.h"

namespace fs = std::filesystem;

namespace {

// Checks that path (if given) names a file of the extension in a folder that
// exists; throws std::runtime_error with a one-line message if not.
void checkDestination(const std::string& path, const std::string& extension,
                      const std::string& option) {
    if (path.empty()) {
        return;
    }
    checkBakedFileName(path, extension, option);
    const fs::path file(path);
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        throw std::runtime_error(option + ": the folder of '" + path + "' does not exist");
    }
}

// Two outputs in one file would leave one of them, or a run that fails
// after writing; also through a link.
void refuseOneFileForTwo(const Options& options) {
    const std::pair<const std::string*, const char*> files[] = {{&options.gltfPath, "--gltf"},
                                                                {&options.htmlPath, "--html"},
                                                                {&options.tracePath, "--trace"},
                                                                {&options.replayPath, "--replay"}};
    for (std::size_t a = 0; a < 2; ++a) {
        for (std::size_t b = a + 1; b < std::size(files); ++b) {
            if (files[a].first->empty() || files[b].first->empty()) {
                continue;
            }
            std::error_code error;
            const fs::path one = fs::weakly_canonical(*files[a].first, error);
            const fs::path other =
                error ? fs::path() : fs::weakly_canonical(*files[b].first, error);
            if (!error && one == other) {
                throw std::runtime_error(std::string(files[a].second) + " and " + files[b].second +
                                         " name the same file '" + *files[a].first + "'");
            }
        }
    }
}

class BakeObserver : public RunObserver {
  public:
    // Checks the files' names and folders, and that files can be made there.
    explicit BakeObserver(const Options& options) : width_(options.width), height_(options.height) {
        checkDestination(options.gltfPath, ".glb", "--gltf");
        checkDestination(options.htmlPath, ".html", "--html");
        refuseOneFileForTwo(options);
        glb_ = stage(options.gltfPath);
        html_ = stage(options.htmlPath);
    }

    // The hooks pass on only the plug-in's own calls, made inside its entry
    // points (boundary_observer.h), so the recorder follows the whole run:
    // the start-up's calls and each frame's.
    void runStarts() override { following_.emplace(&recorder_); }
    void frameStarts(double time) override { recorder_.beginFrame(time); }

    void runEnds(const Camera& camera, const std::string& modelName) override {
        following_.reset();
        setHostView(recorder_.recording(), camera, width_, height_, modelName);
        written_ = writeBakedFiles(recorder_.recording(), glb_, html_);
    }

    void commit() override { files_.commit(); }

    // The files' names and notes, after the run's other files.
    void report(int framesPlayed) const override {
        const std::string frames =
            std::to_string(framesPlayed) + (framesPlayed == 1 ? " frame" : " frames");
        if (!glb_.name.empty()) {
            std::printf("  %s (glTF 2.0, %s, %zu bytes)\n", glb_.name.c_str(), frames.c_str(),
                        written_.glbBytes);
        }
        if (!html_.name.empty()) {
            std::printf("  %s (web page, %s, %zu bytes)\n", html_.name.c_str(), frames.c_str(),
                        written_.htmlBytes);
        }
        for (const std::string& note : written_.notes) {
            std::printf("plugin-host: glTF: %s\n", note.c_str());
        }
    }

  private:
    BakedFile stage(const std::string& path) {
        if (path.empty()) {
            return {};
        }
        files_.prepare(path);
        return {files_.stage(path), path};
    }

    int width_, height_;
    StagedFiles files_;
    BakedFile glb_, html_;
    DrawRecorder recorder_;
    std::optional<Following> following_;  // ends before the recorder
    WrittenBake written_;
};

}  // namespace

std::unique_ptr<RunObserver> runObserver(const Options& options) {
    // --list-controls plays no frame and writes no file of the bake.
    if ((options.gltfPath.empty() && options.htmlPath.empty()) || options.listControls) {
        return std::make_unique<RunObserver>();
    }
    return std::make_unique<BakeObserver>(options);
}
