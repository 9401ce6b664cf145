// The boundary trace: what plugin-host --trace writes of the real plug-in's
// stories, and its replay.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host_run.h"

namespace {

const std::string kSize = "--size=160x120";  // the trace does not depend on it

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string firstWord(const std::string& line) {
    return line.substr(0, line.find(' '));
}

struct Story {
    const char* name;
    std::vector<std::string> settings;
};

const Story kStories[] = {{"default", {}}, {"stylised", {"--set", "zorbel=1"}}};

std::vector<std::string> traceStory(const TempDir& dir, const Story& story, const char* run,
                                    const std::vector<std::string>& extra = {}) {
    const std::string trace = dir / (std::string(story.name) + "-" + run + ".trace");
    std::vector<std::string> arguments = {ZORBEL_MODULE_PATH, kSize,     "--out",
                                          dir / run,          "--trace", trace};
    arguments.insert(arguments.end(), story.settings.begin(), story.settings.end());
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const HostRun result = runHost(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return readLines(trace);
}

// Every frame of both stories, twice: the same bytes each time, every call
// inside an entry point that returned, and each frame made of what the
// plug-in draws: 20 flat faces of the ball, two colours, one block.
TEST(BoundaryTrace, StoriesAreDeterministicAndComplete) {
    TempDir dir;
    for (const Story& story : kStories) {
        SCOPED_TRACE(story.name);
        const std::vector<std::string> trace = traceStory(dir, story, "first");
        EXPECT_EQ(traceStory(dir, story, "second"), trace);
        ASSERT_GT(trace.size(), 2u);
        EXPECT_EQ(trace.front(), "boundary-trace 1");
        EXPECT_EQ(trace.back(), "end");

        std::string openExport;
        int frames = 0, registrations = 0;
        std::map<std::string, int> inFrame;
        for (std::size_t i = 1; i + 1 < trace.size(); ++i) {
            const std::string& line = trace[i];
            const std::string word = firstWord(line);
            if (word == "export") {
                EXPECT_EQ(openExport, "") << "line " << i + 1;
                openExport = line.substr(7, line.find(' ', 7) - 7);
                inFrame.clear();
            } else if (word == "return") {
                EXPECT_EQ(line.substr(7, openExport.size()), openExport) << "line " << i + 1;
                if (openExport == "redraw_driver") {
                    ++frames;
                    EXPECT_EQ(inFrame["glNormal3dv"], 20) << "frame " << frames;
                    EXPECT_EQ(inFrame["glVertex3d"], 60) << "frame " << frames;
                    EXPECT_EQ(inFrame["diffuse_color"], 2) << "frame " << frames;
                    EXPECT_EQ(inFrame["box"], 1) << "frame " << frames;
                    EXPECT_EQ(inFrame["glGetFloatv"], 2) << "frame " << frames;
                    EXPECT_EQ(inFrame["glPushMatrix"], 3) << "frame " << frames;
                    EXPECT_EQ(inFrame["glPopMatrix"], 3) << "frame " << frames;
                    EXPECT_GE(inFrame["getTime"], 1) << "frame " << frames;
                }
                openExport.clear();
            } else {
                EXPECT_NE(openExport, "")
                    << "outside an entry point, line " << i + 1 << ": " << line;
                ++inFrame[word];
                registrations += word == "addControl" ? 1 : 0;
                // The block's quads are the drawing library's own calls, not the plug-in's.
                EXPECT_NE(line, "glBegin 0x7") << "line " << i + 1;
            }
        }
        EXPECT_EQ(frames, 130);
        EXPECT_EQ(registrations, 19);
    }
}

// What a trace holds, spot-checked against the plug-in's known calls:
// hexadecimal floats exactly, the controls as set, the clock as played.
TEST(BoundaryTrace, RecordsCallsWithExactArguments) {
    TempDir dir;
    const std::vector<std::string> trace = traceStory(dir, kStories[1], "run");
    const auto has = [&trace](const std::string& line) {
        return std::find(trace.begin(), trace.end(), line) != trace.end();
    };
    EXPECT_TRUE(has("return getExportModelName \"ploven\""));
    EXPECT_TRUE(has("addControl 19 \"bounce\" 0x1.99999ap-4 0x1p+0 0x1.99999ap-4 0x1p-1"));
    EXPECT_TRUE(has("getControlValue 1 15 -> 0x1p+0"));  // set by --set zorbel=1
    EXPECT_TRUE(has("getTime -> 0x1.02p+2"));            // frame 129 at 129/32
    EXPECT_TRUE(has("glLightfv 0x4001 0x1203 -0x1.8p+1 0x0p+0 -0x1p+1 0x1p+0"));
    EXPECT_TRUE(has("glRotatef 0x1.ep+3 0x1p+0 0x0p+0 0x0p+0"));
    EXPECT_TRUE(
        has("diffuse_color 0x1.999999999999ap-1 0x1.3333333333333p-2 0x1.999999999999ap-1"));
    EXPECT_TRUE(has("box 0x1.8p+1 0x1.8p+0 0x1.8p+0"));
}

// A run replaying its own trace, with OpenGL or without, writes the same
// trace; a replayed input that was changed reaches the plug-in; a replay
// whose plug-in asks for other inputs than the trace has, or a trace cut
// short, is an error.
TEST(BoundaryTrace, ReplayAnswersThePluginsInputsFromTheTrace) {
    TempDir dir;
    const Story& story = kStories[0];
    const std::vector<std::string> recorded = traceStory(dir, story, "recorded");
    const std::string recordedPath = dir / "default-recorded.trace";
    EXPECT_EQ(traceStory(dir, story, "replayed", {"--replay", recordedPath}), recorded);
    EXPECT_EQ(traceStory(dir, story, "without", {"--replay", recordedPath, "--no-render"}),
              recorded);

    const auto writeTrace = [&dir](const std::string& name, const std::vector<std::string>& lines) {
        std::ofstream out(dir / name, std::ios::binary);
        for (const std::string& line : lines) {
            out << line << '\n';
        }
        return dir / name;
    };
    const auto replay = [&](const std::string& path) {
        return runHost({ZORBEL_MODULE_PATH, kSize, "--no-render", "--trace", dir / "out.trace",
                        "--replay", path});
    };

    // The ball's start x in the last frame: the plug-in moves the ball there.
    std::vector<std::string> changed = recorded;
    const auto last = std::find(changed.rbegin(), changed.rend(), "getControlValue 1 1 -> 0x1p+1");
    ASSERT_NE(last, changed.rend());
    *last = "getControlValue 1 1 -> 0x1.8p+1";
    const HostRun moved = replay(writeTrace("moved.trace", changed));
    EXPECT_EQ(moved.exitCode, 0) << moved.err;
    const std::vector<std::string> movedTrace = readLines(dir / "out.trace");
    const std::size_t at = static_cast<std::size_t>(changed.rend() - last) - 1;
    ASSERT_LT(at + 4, movedTrace.size());
    EXPECT_EQ(movedTrace[at], "getControlValue 1 1 -> 0x1.8p+1");
    EXPECT_EQ(movedTrace[at + 3], "glTranslatef 0x1.8p+1 0x1.b3888p-1 -0x1.4p+4");
    EXPECT_EQ(recorded[at + 3], "glTranslatef 0x1p+1 0x1.b3888p-1 -0x1.4p+4");

    // Frame 1 at 1/16 instead of 1/32 takes the plug-in down another road.
    std::vector<std::string> diverging = recorded;
    const auto clock = std::find(diverging.begin(), diverging.end(), "getTime -> 0x1p-5");
    ASSERT_NE(clock, diverging.end());
    *clock = "getTime -> 0x1p-4";
    const HostRun diverged = replay(writeTrace("diverging.trace", diverging));
    EXPECT_EQ(diverged.exitCode, 1);
    EXPECT_NE(diverged.err.find("replay: the plug-in asked for"), std::string::npos)
        << diverged.err;

    const HostRun cut = replay(writeTrace(
        "short.trace",
        std::vector<std::string>(recorded.begin(), recorded.begin() + recorded.size() / 2)));
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_NE(cut.err.find("is truncated"), std::string::npos) << cut.err;
}

// FNV-1a over bytes, written here from its definition.
std::string fnv1aHex(const std::string& bytes) {
    std::uint64_t value = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        value = (value ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// A trace line with each NaN written "nan".
std::string withOneNan(const std::string& line) {
    std::istringstream words(line);
    std::string out;
    for (std::string word; words >> word;) {
        const bool nan = word.find("nan(0x") == (word[0] == '-' ? 1u : 0u);
        out += (out.empty() ? "" : " ") + (nan ? std::string("nan") : word);
    }
    return out;
}

// Each frame's fingerprint, as --fingerprints must write it: the frame's
// number and the FNV-1a of its lines of the trace, newlines included, each
// NaN one value.
std::vector<std::string> fingerprintsOf(const std::vector<std::string>& trace) {
    std::vector<std::string> lines;
    std::string frame;
    bool inFrame = false;
    for (const std::string& line : trace) {
        if (line.rfind("export redraw_driver ", 0) == 0) {
            inFrame = true;
            frame.clear();
        }
        if (inFrame) {
            frame += withOneNan(line) + '\n';
        }
        if (line == "return redraw_driver") {
            inFrame = false;
            lines.push_back(std::to_string(lines.size()) + " " + fnv1aHex(frame));
        }
    }
    return lines;
}

// --fingerprints: a line a frame, its fingerprint that of the frame's lines
// of the trace; the trace written beside it is byte for byte the one written
// without; a replay of the trace, even without OpenGL, gives the same
// fingerprints; and the two stories' differ from frame 1, where the plug-in
// first reads the "zorbel" control (frame 0 only starts the clock).
TEST(BoundaryTrace, FingerprintsHashEachFramesLinesOfTheTrace) {
    TempDir dir;
    std::vector<std::vector<std::string>> storyFingerprints;
    for (const Story& story : kStories) {
        SCOPED_TRACE(story.name);
        const std::string name = story.name;
        const std::vector<std::string> plain = traceStory(dir, story, "plain");
        const std::vector<std::string> traced =
            traceStory(dir, story, "printed", {"--fingerprints", dir / (name + ".fingerprints")});
        EXPECT_EQ(readFile(dir / (name + "-printed.trace")),
                  readFile(dir / (name + "-plain.trace")));
        const std::vector<std::string> fingerprints = readLines(dir / (name + ".fingerprints"));
        ASSERT_EQ(fingerprints.size(), 130u);
        EXPECT_EQ(fingerprints, fingerprintsOf(traced));
        for (const std::string& line : fingerprints) {
            EXPECT_EQ(line.size(), line.find(' ') + 17) << line;
        }

        std::vector<std::string> aloneArguments = {
            ZORBEL_MODULE_PATH,        kSize, "--out", dir / "alone", "--fingerprints",
            dir / "alone.fingerprints"};
        aloneArguments.insert(aloneArguments.end(), story.settings.begin(), story.settings.end());
        const HostRun alone = runHost(aloneArguments);
        EXPECT_EQ(alone.exitCode, 0) << alone.err;
        EXPECT_EQ(readLines(dir / "alone.fingerprints"), fingerprints);

        const HostRun replayed = runHost(
            {ZORBEL_MODULE_PATH, kSize, "--no-render", "--replay", dir / (name + "-plain.trace"),
             "--trace", dir / "replayed.trace", "--fingerprints", dir / "replayed.fingerprints"});
        EXPECT_EQ(replayed.exitCode, 0) << replayed.err;
        EXPECT_EQ(readLines(dir / "replayed.fingerprints"), fingerprints);
        storyFingerprints.push_back(fingerprints);
    }
    EXPECT_EQ(storyFingerprints[0][0], storyFingerprints[1][0]);

    // Past its story the default ball diverges: frame 1049 draws NaNs of
    // both signs, each one value in the fingerprint.
    const HostRun diverged = runHost({ZORBEL_MODULE_PATH, "--size=16x16", "--out", dir / "diverged",
                                      "--frames", "1051", "--trace", dir / "diverged.trace",
                                      "--fingerprints", dir / "diverged.fingerprints"});
    EXPECT_EQ(diverged.exitCode, 0) << diverged.err;
    const std::vector<std::string> divergedTrace = readLines(dir / "diverged.trace");
    const std::string all = readFile(dir / "diverged.trace");
    EXPECT_NE(all.find(" -nan(0x"), std::string::npos);
    EXPECT_NE(all.find(" nan(0x"), std::string::npos);
    EXPECT_EQ(readLines(dir / "diverged.fingerprints"), fingerprintsOf(divergedTrace));
    for (std::size_t frame = 1; frame < 130; ++frame) {
        EXPECT_NE(storyFingerprints[0][frame], storyFingerprints[1][frame]) << "frame " << frame;
    }
}

}  // namespace
