/*
 * Turns the command line into a ViewerOptions and supplies the help text. The scan hands options
 * to a callback, which offers them to the common options first, then tries the viewer's own and
 * rejects the rest. Values are checked as they are read, so the first bad one ends the parse with
 * an exception and the caller gets no half-filled result.
 */
#include "viewer/viewer_options.h"

#include "command_line/control_settings.h"
#include "command_line/number_syntax.h"
#include "command_line/option_scan.h"
#include "session/quoted_input.h"

ViewerOptions parseViewerCommandLine(const std::vector<std::string>& arguments) {
    ViewerOptions options;
    scanCommandLine("plugin-viewer", arguments, options.pluginPath, [&](OptionArgument& option) {
        // An engaged result means the option was a common one, and its value is the answer to the
        // scan; an empty one means the tests below must decide.
        if (const auto goOn =
                takeCommonOption(option, options.help, options.version, options.listControls)) {
            return *goOn;
        }
        const std::string& argument = option.name();
        if (argument == "--view-size") {
            parseSize(option.value(), "--view-size", options.viewWidth, options.viewHeight);
        } else if (argument == "--step") {
            // Infinity and NaN are refused here, before the clock check gets to work with the
            // step.
            options.step = parseFiniteNumber(option.value(), "--step");
            // A viewer plays on without end; plugin-host's longest run is the bound.
            checkClock(0.0, options.step, Options::kMaxFrames, "--step", options.step);
        } else if (argument == "--set") {
            // Appended, so that repeated options keep their order. Whether the label exists cannot
            // be told yet: the parse has no plug-in to ask.
            options.settings.push_back(parseSetting(option.value()));
        } else if (argument == "--script") {
            // An empty scriptPath means interactive only, so an empty name given on purpose would
            // be silently taken for no script at all.
            options.scriptPath = option.value();
            if (options.scriptPath.empty()) {
                badCommandLine("--script: the file name is empty");
            }
        } else {
            badCommandLine("unknown option " + quotedInput(argument));
        }
        return true;
    });
    return options;
}

// The raw string is printed as it stands, line breaks included. Its defaults, 640x480 and 0.03125,
// repeat the initialisers of ViewerOptions, and its keys repeat Viewer::handleKeys; a change to
// one needs the same change to the other.
std::string viewerUsage() {
    return R"(usage: plugin-viewer [options] PLUGIN.so

Plays a model plug-in live in a window, as its host would: the controls it
registers as sliders, a 3-D view, play, pause, step and restart. Without
PLUGIN.so, an installed plugin-viewer plays the plug-in installed with it.

options:
  --view-size WxH     the 3-D view's size in pixels (default 640x480)
  --step T            host time between frames (default 0.03125)
  --set LABEL=VALUE   set the control registered as LABEL from the first
                      frame on; repeatable, e.g. --set "back time=2"
  --script FILE       run the commands in FILE, one a line, then go on
                      interactively unless one of them is quit; the files
                      they write appear once the script has run to its end:
                        step N                advance exactly N frames
                        set LABEL VALUE       e.g. set back time 2
                        view YAW TILT ZOOM    see the frame from there (the
                                              host's view: view 0 20 1)
                        restart               a fresh copy of the plug-in
                        shot FILE.png         the 3-D view alone
                        window-shot FILE.png  the whole window
                        record FILE.gif       record the frames played from now
                        stop                  end the recording
                        export FILE.glb       the frames played since the
                                              start or the last restart (glTF)
                        export FILE.html      the same frames as a web page
                        quit                  close the window
  --list-controls     print the plug-in's controls and exit
  --help              print this text and exit
  --version           print the version and exit

keys: Space play or pause, Right arrow one step, R restart, Esc quit.
mouse on the view: drag to orbit, wheel to zoom.
Needs an X display (DISPLAY), e.g. under xvfb-run; --help, --version and
--list-controls need none.

)" + numberSyntaxHelp();
}
