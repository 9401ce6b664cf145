#pragma once

#include <string>
#include <vector>

#include "command_line/options.h"

// What the user asked of plugin-viewer.
struct ViewerOptions {
    std::string pluginPath;
    int viewWidth = 640, viewHeight = 480;          // pixels of the 3-D view's picture
    double step = 0.03125;                          // host time between frames
    std::vector<Options::ControlSetting> settings;  // in the order given
    std::string scriptPath;                         // empty: interactive only
    bool listControls = false;
    bool help = false;
    bool version = false;
};

// Parses the arguments after the program name. Throws std::runtime_error with
// a one-line message naming the bad option or value, worded as plugin-host's.
ViewerOptions parseViewerCommandLine(const std::vector<std::string>& arguments);

// The --help text.
std::string viewerUsage();
