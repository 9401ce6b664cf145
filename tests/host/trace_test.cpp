// The boundary trace: what plugin-host --trace writes of the real plug-in's
// stories, and its replay.

#include <gtest/gtest.h>

#include <algorithm>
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
    // Named by the frame it went wrong in: frame 1's other clock makes frame
    // 2 ask for other controls.
    EXPECT_NE(diverged.err.find("' in frame 2, line "), std::string::npos) << diverged.err;

    const HostRun cut = replay(writeTrace(
        "short.trace",
        std::vector<std::string>(recorded.begin(), recorded.begin() + recorded.size() / 2)));
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_NE(cut.err.find("is truncated"), std::string::npos) << cut.err;
}

}  // namespace
