#include "viewer_options.h"

#include <stdexcept>

namespace {

[[noreturn]] void bad(const std::string& message) {
    throw std::runtime_error(message + " (see --help)");
}

}  // namespace

ViewerOptions parseViewerCommandLine(const std::vector<std::string>& arguments) {
    ViewerOptions options;
    bool pluginGiven = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            if (pluginGiven) {
                bad("more than one plug-in file given: '" + options.pluginPath + "' and '" +
                    argument + "'");
            }
            options.pluginPath = argument;
            pluginGiven = true;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Both "--step 0.1" and "--step=0.1".
        std::string value;
        bool hasValue = false;
        if (const auto equals = argument.find('='); equals != std::string::npos) {
            value = argument.substr(equals + 1);
            argument.resize(equals);
            hasValue = true;
        }
        const auto takeValue = [&]() -> const std::string& {
            if (!hasValue) {
                if (i + 1 >= arguments.size()) {
                    bad("option " + argument + " needs a value");
                }
                value = arguments[++i];
            }
            return value;
        };

        if (argument == "--help" || argument == "-h") {
            options.help = true;
            return options;
        } else if (argument == "--list-controls") {
            if (hasValue) {
                bad("option " + argument + " takes no value");
            }
            options.listControls = true;
        } else if (argument == "--view-size") {
            parseSize(takeValue(), "--view-size", options.viewWidth, options.viewHeight);
        } else if (argument == "--step") {
            options.step = parseFiniteNumber(takeValue(), "--step");
        } else if (argument == "--set") {
            options.settings.push_back(parseSetting(takeValue()));
        } else if (argument == "--script") {
            options.scriptPath = takeValue();
            if (options.scriptPath.empty()) {
                bad("--script: the file name is empty");
            }
        } else {
            bad("unknown option '" + argument + "'");
        }
    }
    if (!pluginGiven) {
        bad("no plug-in file given");
    }
    return options;
}

std::string viewerUsage() {
    return R"(usage: plugin-viewer [options] PLUGIN.so

Plays a model plug-in live in a window, as its host would: the controls it
registers as sliders, a 3-D view, play, pause, step and restart.

options:
  --view-size WxH     the 3-D view's size in pixels (default 640x480)
  --step T            host time between frames (default 0.03125)
  --set LABEL=VALUE   set the control registered as LABEL from the first
                      frame on; repeatable, e.g. --set "back time=2"
  --script FILE       run the commands in FILE, one a line, then go on
                      interactively unless one of them is quit:
                        step N               advance exactly N frames
                        set LABEL VALUE      e.g. set back time 2
                        view YAW TILT ZOOM   see the frame from there (the
                                             host's view: view 0 20 1)
                        restart              a fresh copy of the plug-in
                        shot FILE.png        the 3-D view alone
                        window-shot FILE.png the whole window
                        record FILE.gif      record the frames played from now
                        stop                 end the recording
                        quit
                      The files appear when the script has run to its end.
  --list-controls     print the plug-in's controls and exit
  --help              print this text and exit

keys: Space play or pause, Right arrow one step, R restart, Esc quit.
mouse on the view: drag to orbit, wheel to zoom.
Needs an X display (DISPLAY), e.g. under xvfb-run.
)";
}
