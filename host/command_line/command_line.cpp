/*
 * Turns the arguments after the program name into a checked Options value, and builds the help and
 * version texts. scanCommandLine walks the arguments and hands each option to a callback as an
 * OptionArgument, which can take the following argument as its value by moving the scan's own
 * index. parseCommandLine supplies that callback and, once the scan is over, checks the rules that
 * span several options. Errors found here leave through badCommandLine as exceptions, so a caller
 * never gets a half-checked Options.
 */
#include "command_line/command_line.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "command_line/number_syntax.h"
#include "render/frame_renderer.h"
#include "session/timeline.h"
#include "zorbel_version.h"

namespace {

[[noreturn]] void bad(const std::string& message) {
    badCommandLine(message);
}

// The shortest text that reads back as value.
std::string format(double value) {
    // The shortest form of a double needs at most 24 characters, so 32 always suffice. to_chars
    // writes no terminating zero, hence the string built from the end pointer.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace

// Plays the clock through a real Timeline instead of working out the last time by formula, so
// rounding shows at the frame where it happens. A start of 1e16 with a step of 0.5 is refused at
// the first advance, because doubles are 2 apart there and the sum rounds back to 1e16. The option
// and value only serve the message; start and step are what is tested.
void checkClock(double start, double step, int frames, const std::string& option, double value) {
    Timeline timeline(start, step);
    // Advances frames - 1 times at most, so a single frame has no step to check.
    for (double previous = timeline.time(); timeline.frame() + 1 < frames;) {
        timeline.advance();
        const double time = timeline.time();
        if (!std::isfinite(time)) {
            bad(option + ": '" + format(value) + "' would give the clock a time that is " +
                "not finite at frame " + std::to_string(timeline.frame()));
        }
        if (time == previous) {
            bad(option + ": '" + format(value) + "' would stop the clock at frame " +
                std::to_string(timeline.frame()) +
                ", where t + step == t (t = " + format(previous) + ", step " + format(step) + ")");
        }
        previous = time;
    }
}

void parseSize(const std::string& text, const std::string& what, int& width, int& height) {
    const auto x = text.find('x');
    // The npos test has to come first: npos + 1 wraps to 0, and the whole text would be read as
    // the height. The width is read before the height, so it may already be stored when a bad
    // height throws.
    if (x == std::string::npos ||
        !readWholeNumber(text.substr(0, x), Options::kMinSide, FrameRenderer::kMaxSide, width) ||
        !readWholeNumber(text.substr(x + 1), Options::kMinSide, FrameRenderer::kMaxSide, height)) {
        bad(what + ": '" + text + "' is not WIDTHxHEIGHT with each side from " +
            std::to_string(Options::kMinSide) + " to " + std::to_string(FrameRenderer::kMaxSide));
    }
}

Options::ControlSetting parseSetting(const std::string& text) {
    // The value never holds '=', a label might.
    const auto equals = text.rfind('=');
    // "back time=2" splits into the label "back time" and 2, and "a=b=3" into "a=b" and 3. An '='
    // in first place would leave an empty label.
    if (equals == std::string::npos || equals == 0) {
        bad("--set: '" + text + "' is not LABEL=VALUE");
    }
    const std::string label = text.substr(0, equals);
    return {label, parseFiniteNumber(text.substr(equals + 1), "--set " + label)};
}

void badCommandLine(const std::string& message) {
    throw std::runtime_error(message + " (see --help)");
}

// Keeps references to the argument list and to the scan's index, so both must outlive this object.
OptionArgument::OptionArgument(const std::vector<std::string>& arguments, std::size_t& index)
    : arguments_(arguments), index_(index), name_(arguments[index]) {
    // The first '=' ends the name, so "--set=back time=2" gives the name "--set" and the value
    // "back time=2". The value is copied out before the resize cuts it off. "--out=" counts as
    // having a value, an empty one, which callers refuse where it makes no sense.
    if (const auto equals = name_.find('='); equals != std::string::npos) {
        value_ = name_.substr(equals + 1);
        name_.resize(equals);
        hasValue_ = true;
    }
}

const std::string& OptionArgument::value() {
    if (!hasValue_) {
        if (index_ + 1 >= arguments_.size()) {
            bad("option " + name_ + " needs a value");
        }
        // Moving the shared index makes the scan skip this argument. It is taken whatever it looks
        // like, so "--start -1" works. Setting hasValue_ makes a second call return the same text
        // without taking another argument.
        value_ = arguments_[++index_];
        hasValue_ = true;
    }
    return value_;
}

// Catches "--no-render=1". It must be called instead of value(), not after it, since value() sets
// hasValue_ too.
void OptionArgument::noValue() const {
    if (hasValue_) {
        bad("option " + name_ + " takes no value");
    }
}

void scanCommandLine(const std::vector<std::string>& arguments, std::string& pluginPath,
                     const std::function<bool(OptionArgument&)>& onOption) {
    bool pluginGiven = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and an empty argument count as the plug-in file, and after "--" so does a
        // name that starts with a dash.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            // A flag is used because an empty path can also have been given.
            if (pluginGiven) {
                bad("more than one plug-in file given: '" + pluginPath + "' and '" + argument +
                    "'");
            }
            pluginPath = argument;
            pluginGiven = true;
        } else if (argument == "--") {
            optionsEnded = true;
        } else {
            // The option may move i to its value, and the loop's ++i then goes on behind it.
            OptionArgument option(arguments, i);
            if (!onOption(option)) {
                // Returns before the check for a missing plug-in file, so that --help works alone.
                // Arguments after the ending option are not looked at.
                return;
            }
        }
    }
    if (!pluginGiven) {
        bad("no plug-in file given");
    }
}

// The result has three states: true when the option was taken and the scan goes on, false when it
// ends the scan, and empty when the caller must handle the option itself.
std::optional<bool> takeCommonOption(OptionArgument& option, bool& help, bool& version,
                                     bool& listControls) {
    const std::string& argument = option.name();
    if (argument == "--help" || argument == "-h") {
        help = true;
        return false;
    }
    if (argument == "--version") {
        version = true;
        return false;
    }
    if (argument == "--list-controls") {
        option.noValue();
        listControls = true;
        return true;
    }
    return std::nullopt;
}

Options parseCommandLine(const std::vector<std::string>& arguments) {
    Options options;
    scanCommandLine(arguments, options.pluginPath, [&](OptionArgument& option) {
        // The condition tests whether goOn holds anything, not the bool inside, so the false from
        // --help enters the branch too and is passed on to end the scan.
        if (const auto goOn =
                takeCommonOption(option, options.help, options.version, options.listControls)) {
            return *goOn;
        }
        const std::string& argument = option.name();
        if (argument == "--no-render") {
            option.noValue();
            options.noRender = true;
        } else if (argument == "--png-frames") {
            option.noValue();
            options.pngFrames = true;
        } else if (argument == "--frames") {
            options.frames = parseWholeNumber(option.value(), "--frames", 1, Options::kMaxFrames);
            // The given flags record the user's choice apart from the value, because "--step
            // 0.03125" equals the default and would otherwise look like no option at all.
            options.framesGiven = true;
        } else if (argument == "--step") {
            options.step = parseFiniteNumber(option.value(), "--step");
            options.stepGiven = true;
        } else if (argument == "--start") {
            options.start = parseFiniteNumber(option.value(), "--start");
            options.startGiven = true;
        } else if (argument == "--size") {
            parseSize(option.value(), "--size", options.width, options.height);
        } else if (argument == "--out") {
            options.outDir = option.value();
            if (options.outDir.empty()) {
                bad("--out: the directory name is empty");
            }
        } else if (argument == "--trace" || argument == "--replay") {
            // Both options fill a path by the same rule; only the target differs. The reference
            // lets one assignment and one check serve both.
            std::string& path = argument == "--trace" ? options.tracePath : options.replayPath;
            path = option.value();
            if (path.empty()) {
                bad(argument + ": the file name is empty");
            }
        } else if (argument == "--gltf") {
#if defined(_WIN32)
            bad("--gltf: this build has no glTF writer (the Linux build has)");
#endif
            options.gltfPath = option.value();
            if (options.gltfPath.empty()) {
                bad("--gltf: the file name is empty");
            }
        } else if (argument == "--set") {
            // Settings add up over repeated options, whereas a repeated --step or --out replaces
            // the earlier one.
            options.settings.push_back(parseSetting(option.value()));
        } else {
            bad("unknown option '" + argument + "'");
        }
        return true;
    });
    // The scan stopped early, so the options may be incomplete and the plug-in path empty; the
    // checks below would refuse them wrongly.
    if (options.help || options.version) {
        return options;
    }
    // Rules between options wait until here, since the options may come in any order.
    if (!options.replayPath.empty() && options.tracePath.empty()) {
        bad("--replay needs --trace: the replayed run's trace is what it is for");
    }
    if (options.noRender && options.replayPath.empty()) {
        bad("--no-render needs --replay: without OpenGL the plug-in's inputs must come from a "
            "trace");
    }
    if (!options.replayPath.empty()) {
        // What the replayed trace fixes; taking it silently would report a
        // run that did not happen.
        const char* fixed = !options.settings.empty() ? "--set"
                            : options.stepGiven       ? "--step"
                            : options.startGiven      ? "--start"
                                                      : nullptr;
        if (fixed != nullptr) {
            bad(std::string(fixed) +
                " cannot go with --replay: the plug-in's clock and control "
                "values come from the replayed trace");
        }
    } else if (options.stepGiven) {
        checkClock(options.start, options.step, options.frames, "--step", options.step);
    } else {
        // Also checks the defaults when neither option was given. With both given, the branch
        // above names --step in the message.
        checkClock(options.start, options.step, options.frames, "--start", options.start);
    }
    return options;
}

std::string usage() {
    // The defaults in this text are typed by hand and must be changed together with those in
    // Options. The raw string ends at the first closing bracket followed directly by a double
    // quote, so the text must not contain that pair.
    return R"(usage: plugin-host [options] PLUGIN.so

Plays a model plug-in headless, as its host would, and renders the animation
to images: DIR/animation.gif, DIR/contact-sheet.png and, with --png-frames,
DIR/frame-0000.png and on.

options:
  --frames N          number of frames to play (default 130)
  --step T            host time between frames (default 0.03125)
  --start T           host time of the first frame (default 0)
  --size WxH          picture size in pixels (default 640x480)
  --out DIR           output directory, created if missing (default out)
  --png-frames        also write every frame as its own PNG; refused if DIR
                      holds frame files beyond this run's count, which would
                      pass for this run's (plugin-host deletes no file it
                      did not write: remove them, or choose another DIR)
  --set LABEL=VALUE   set the control registered as LABEL from the first
                      frame on; repeatable, e.g. --set "back time=2"
  --trace FILE        record everything the plug-in does through its
                      boundary (entry points, callbacks, OpenGL and
                      drawing-library calls, numbers exact) in FILE
  --replay FILE       with --trace: answer the plug-in's inputs (clock,
                      control values, matrices read back) from the trace
                      FILE of another run instead of the host and OpenGL;
                      plays the trace's frames (--frames: at most those);
                      --set, --step and --start are refused with it
  --no-render         with --replay: play the frames without OpenGL and
                      write no pictures, only the trace
  --gltf FILE.glb     also bake the played frames into one binary glTF 2.0
                      file, for any 3-D program that imports glTF
  --list-controls     print the plug-in's controls and exit
  --help              print this text and exit
  --version           print the version and exit

Everything is checked before a file is touched, and every file (the trace
too) is written under a temporary name beside its real one and renamed only
when the run ends well: a failed run, or one stopped by SIGINT, SIGTERM or
SIGHUP (at the next frame, exit code 128 + the signal's number), leaves
every file as it was. A warning says at which frame the plug-in first draws
a vertex beyond 80 units of the scene's centre (out of every view) or one
that is not a finite number: the model's explicit Euler step has diverged.

)" + numberSyntaxHelp() +
           "the clock: --start and --step such that every frame's time is finite and\n"
           "not the one before (t + step == t is refused).\n";
}

std::string versionText(const std::string& program) {
    // The macros must be string literals: the compiler joins them with their neighbours before any
    // + is evaluated.
    std::string text = program + " " ZORBEL_VERSION "\n";
    if (*ZORBEL_COMMIT != '\0') {
        text += "commit " ZORBEL_COMMIT "\n";
    }
    return text + ZORBEL_COPYRIGHT "; MIT licence.\n";
}
