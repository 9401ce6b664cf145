#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "command_line/number_syntax.h"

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
    std::string replayPath;  // empty: the plug-in's inputs come from the host and OpenGL
    bool noRender = false;   // with a replay: no OpenGL, no pictures, only the trace
    std::string gltfPath;    // empty: no glTF bake
    bool listControls = false;
    bool help = false;
    bool version = false;
    // Which of these the user gave: a replay takes them from its trace.
    bool framesGiven = false, stepGiven = false, startGiven = false;
};

// Parses the arguments after the program name. Throws std::runtime_error with
// a one-line message naming the bad option or value.
Options parseCommandLine(const std::vector<std::string>& arguments);

// The --help text.
std::string usage();

// The --version text of the program named: the version, the commit built from
// (when built from a repository) and the copyright.
std::string versionText(const std::string& program);

// std::runtime_error naming option and its value unless every time of the
// timeline's first frames, from start by step, is finite and moves on from the
// one before (t + step == t stops the clock).
void checkClock(double start, double step, int frames, const std::string& option, double value);

// WIDTHxHEIGHT, each side from Options::kMinSide to FrameRenderer::kMaxSide,
// or std::runtime_error naming what.
void parseSize(const std::string& text, const std::string& what, int& width, int& height);

// LABEL=VALUE, or std::runtime_error.
Options::ControlSetting parseSetting(const std::string& text);

// One option as a command line scan meets it: its name, and its value from
// "--step 0.1" or "--step=0.1" alike, taken only when the option has one.
class OptionArgument {
  public:
    OptionArgument(const std::vector<std::string>& arguments, std::size_t& index);

    const std::string& name() const { return name_; }
    // The option's value, or std::runtime_error if it has none.
    const std::string& value();
    // std::runtime_error if the option was given a value.
    void noValue() const;

  private:
    const std::vector<std::string>& arguments_;
    std::size_t& index_;
    std::string name_;
    std::string value_;
    bool hasValue_ = false;
};

// Scans a host program's arguments: the one plug-in file into pluginPath, and
// every option, in order, to onOption, which returns false to end the scan
// (--help, --version). Throws std::runtime_error for a second plug-in file, or none.
void scanCommandLine(const std::vector<std::string>& arguments, std::string& pluginPath,
                     const std::function<bool(OptionArgument&)>& onOption);

// --help (-h) and --version, which end the scan, and --list-controls: the
// options both programs take alike. Gives whether the scan goes on, or
// nothing for any other option.
std::optional<bool> takeCommonOption(OptionArgument& option, bool& help, bool& version,
                                     bool& listControls);

// std::runtime_error with message and a pointer to --help.
[[noreturn]] void badCommandLine(const std::string& message);
