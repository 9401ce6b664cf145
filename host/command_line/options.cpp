/*
 * Builds an Options in two stages. First scanCommandLine feeds each option to a lambda that
 * converts its value and stores it, noting whether --frames, --step or --start was given. Once the
 * whole line is known, the checks that involve several options run, so the order in which they
 * were typed does not matter. Failures leave as exceptions through bad, so no half-filled Options
 * reaches the caller.
 */
#include "command_line/options.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "command_line/control_settings.h"
#include "command_line/number_syntax.h"
#include "command_line/option_scan.h"
#include "render/frame_renderer.h"
#include "session/quoted_input.h"
#include "session/timeline.h"

namespace {

[[noreturn]] void bad(const std::string& message) {
    badCommandLine(message);
}

// The shortest text that reads back as value.
std::string format(double value) {
    // The shortest round-trip text of a double takes at most 24 characters, as in
    // -1.7976931348623157e+308, so 32 are enough. to_chars writes no terminating zero, hence the
    // string is built up to result.ptr.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace

// Walks the clock through the run, since a step can get lost in rounding part of the way: near
// 1e17 doubles lie 16 apart, so adding 0.03125 changes nothing. option and value serve the message
// alone; start and step drive the clock.
void checkClock(double start, double step, int frames, const std::string& option, double value) {
    Timeline timeline(start, step);
    for (double previous = timeline.time(); timeline.frame() + 1 < frames;) {
        timeline.advance();
        const double time = timeline.time();
        if (!std::isfinite(time)) {
            bad(option + ": '" + format(value) + "' would give the clock a time that is " +
                "not finite at frame " + std::to_string(timeline.frame()));
        }
        // A step of 0 is caught here too, at the first advance; a negative step passes, as the
        // time still changes.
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
    // The split is at the first 'x', so "640x480x2" leaves "480x2" as the height and is refused.
    // Sides take the common number syntax: "1e3x480" is 1000 by 480.
    if (x == std::string::npos ||
        !readWholeNumber(text.substr(0, x), Options::kMinSide, FrameRenderer::kMaxSide, width) ||
        !readWholeNumber(text.substr(x + 1), Options::kMinSide, FrameRenderer::kMaxSide, height)) {
        bad(what + ": " + quotedInput(text) + " is not WIDTHxHEIGHT with each side from " +
            std::to_string(Options::kMinSide) + " to " + std::to_string(FrameRenderer::kMaxSide));
    }
}

Options parseCommandLine(const std::vector<std::string>& arguments) {
    Options options;
    scanCommandLine("plugin-host", arguments, options.pluginPath, [&](OptionArgument& option) {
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
        } else if (argument == "--trace" || argument == "--replay" ||
                   argument == "--fingerprints") {
            // The reference picks the field, so that the three options share one check. An empty
            // name must be refused because an empty path in Options means the option was not asked
            // for.
            std::string& path = argument == "--trace"    ? options.tracePath
                                : argument == "--replay" ? options.replayPath
                                                         : options.fingerprintsPath;
            path = option.value();
            if (path.empty()) {
                bad(argument + ": the file name is empty");
            }
        } else if (argument == "--gltf" || argument == "--html") {
#if defined(_WIN32)
            bad(argument + ": this build has no glTF writer (the Linux build has)");
#endif
            std::string& path = argument == "--gltf" ? options.gltfPath : options.htmlPath;
            path = option.value();
            if (path.empty()) {
                bad(argument + ": the file name is empty");
            }
        } else if (argument == "--set") {
            options.settings.push_back(parseSetting(option.value()));
        } else {
            bad("unknown option " + quotedInput(argument));
        }
        return true;
    });
    // With --help or --version the scan stopped early and pluginPath may be empty, so the checks
    // below are skipped.
    if (options.help || options.version) {
        return options;
    }
    if (options.noRender && options.replayPath.empty()) {
        bad("--no-render needs --replay: without OpenGL the plug-in's inputs must come from a "
            "trace");
    }
    if (options.noRender && options.tracePath.empty()) {
        bad("--no-render needs --trace: without pictures the trace is all the run writes");
    }
    if (!options.replayPath.empty()) {
        // What the replayed trace fixes; taking it silently would report a
        // run that did not happen.
        const char* fixed = !options.settings.empty() ? "--set"
                            : options.stepGiven       ? "--step"
                            : options.startGiven      ? "--start"
                                                      : nullptr;
        // One option is named, the first found in the order --set, --step, --start. --frames is
        // let through, with framesGiven telling that it was typed.
        if (fixed != nullptr) {
            bad(std::string(fixed) +
                " cannot go with --replay: the plug-in's clock and control "
                "values come from the replayed trace");
        }
    } else if (options.stepGiven) {
        checkClock(options.start, options.step, options.frames, "--step", options.step);
    } else {
        // Without --step the message names --start, even when neither was given. The defaults
        // pass: 100000 frames end just below time 3125, and each multiple of 0.03125 up to there
        // is an exact double.
        checkClock(options.start, options.step, options.frames, "--start", options.start);
    }
    return options;
}
