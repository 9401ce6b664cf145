#pragma once

#include <string>
#include <vector>

// What the user asked of plugin-host.
struct Options {
    static constexpr int kMaxFrames = 100000;
    static constexpr int kMinSide = 16;  // pixels; smaller pictures show nothing

    struct ControlSetting {
        std::string label;
        double value;
    };

    std::string pluginPath;
    int frames = 130;
    double step = 0.03125;  // host time units between frames
    double start = 0.0;     // host time of the first frame
    int width = 640, height = 480;
    std::string outDir = "out";
    bool pngFrames = false;
    std::vector<ControlSetting> settings;  // in the order given
    std::string tracePath;                 // empty: no boundary trace
    std::string fingerprintsPath;          // empty: no frame fingerprints
    std::string replayPath;  // empty: the plug-in's inputs come from the host and OpenGL
    bool noRender = false;   // with a replay: no OpenGL, no pictures, only the trace
    std::string gltfPath;    // empty: no glTF bake
    std::string htmlPath;    // empty: no web page of the bake
    bool listControls = false;
    bool help = false;
    bool version = false;
    // Which of these the user gave: a replay takes them from its trace.
    bool framesGiven = false, stepGiven = false, startGiven = false;
};

// Parses the arguments after the program name. Throws std::runtime_error with
// a one-line message naming the bad option or value.
Options parseCommandLine(const std::vector<std::string>& arguments);

// std::runtime_error naming option and its value unless every time of the
// timeline's first frames, from start by step, is finite and moves on from the
// one before (t + step == t stops the clock).
void checkClock(double start, double step, int frames, const std::string& option, double value);

// WIDTHxHEIGHT, each side from Options::kMinSide to FrameRenderer::kMaxSide,
// or std::runtime_error naming what.
void parseSize(const std::string& text, const std::string& what, int& width, int& height);
