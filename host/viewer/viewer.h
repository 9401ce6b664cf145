#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bake/draw_recorder.h"
#include "images/gif_writer.h"
#include "render/camera.h"
#include "staging/staged_files.h"
#include "viewer/controls_panel.h"
#include "viewer/live_plugin.h"
#include "viewer/script.h"
#include "viewer/view_renderer.h"
#include "viewer/viewer_options.h"
#include "viewer/viewer_window.h"

// plugin-viewer: the plug-in played live in a window, with its controls as
// sliders, a timeline and the 3-D view, interactively or from a script.
//
// The plug-in draws exactly once per timeline frame, as in plugin-host: frame
// 0 at time 0 once it is loaded, then one call per step. The window is
// repainted between frames from that frame's picture, and a change of view
// replays the frame's recorded drawing, never the plug-in.
class Viewer {
  public:
    static constexpr const char* kProgram = "plugin-viewer";
    // The window: the controls panel on the left, the 3-D view to its right
    // and the timeline under the view.
    static constexpr float kPanelWidth = 440.0f;
    static constexpr float kTimelineHeight = 88.0f;
    static constexpr int kMinWindowHeight = 600;  // the panel's 19 rows and its header
    static constexpr int kMinViewSide = 160;      // of the view's area when the window shrinks
    static constexpr double kDefaultRate = 32.0;  // timeline frames per second of wall-clock time

    // Loads the plug-in, opens the window and starts the plug-in in it;
    // throws std::runtime_error with plugin-host's one-line errors.
    explicit Viewer(const ViewerOptions& options);

    // Runs the script, if any, then interactively until the window closes
    // (a script's quit closes it). Gives the exit code. A stop signal
    // (stop_signals.h) throws StopRequested at the next frame boundary.
    int run();

  private:
    struct Recording {
        StagedFiles files;  // for an interactive recording; a script's are its own
        std::unique_ptr<GifWriter> gif;
        std::string path;
    };

    void drawFrame();
    void stepFrame();
    void restart();
    void reportError(const std::exception& error);
    void paintWindow();
    void drawInterface();
    void drawView();
    void drawTimeline();
    void handleKeys();

    // DIR/STEM-FRAME.EXTENSION in the output directory the timeline names.
    std::string outputPath(const char* stem, const char* extension) const;
    void savePicture();
    void startRecording(StagedFiles* scriptFiles, const std::string& path);
    void stopRecording();
    // The frames played since the start or the last restart, as a .glb or
    // as the web page (.html) at path: a script's with its other files, an
    // interactive one at once.
    void exportBake(StagedFiles* scriptFiles, const std::string& path);

    void runInteractively();
    // Checks the whole script against the plug-in and the disk before its
    // first command runs; runs it; gives whether it asked to quit.
    bool runScript(const std::vector<ScriptCommand>& commands);
    void checkScript(const std::vector<ScriptCommand>& commands, StagedFiles& files) const;
    bool runCommand(const ScriptCommand& command, StagedFiles& files);
    void step(const ScriptCommand& command);
    void reportWindowShot(const std::string& path) const;

    ViewerOptions options_;
    std::vector<ScriptCommand> script_;
    std::unique_ptr<LivePlugin> plugin_;
    std::unique_ptr<ViewerWindow> window_;
    std::unique_ptr<ViewRenderer> view_;
    ControlsPanel panel_;
    Camera::Orbit orbit_;
    std::unique_ptr<Recording> recording_;
    DrawRecorder played_;  // what the plug-in drew in every frame, for an export

    // What the interface asked for in its last frame.
    bool playing_ = false;
    bool stepRequested_ = false;
    bool restartRequested_ = false;
    bool viewChanged_ = false;
    double rate_ = kDefaultRate;
    double stepInput_ = 0.0;
    char outputDirectory_[256] = "out";
    std::string status_;
};
