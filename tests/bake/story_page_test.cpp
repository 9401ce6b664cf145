// plugin-host --html in a real browser: Debian's chromium, headless, driven
// by puppeteer-core with the network off (page_check.js). For both stories,
// the page opened at frames 0, 40, 100 and 129 holds in three.js the very
// positions of the .glb the same run wrote, and its 640x480 picture shows
// the ball and the block where plugin-host drew them; the page plays at the
// host's frame times, pauses, follows its slider, orbits and goes back to
// the host's camera, and asks for nothing beyond its own file.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "glb_file.h"
#include "host_run.h"
#include "story_frames.h"

namespace {

using nlohmann::json;

struct Story {
    const char* name;
    std::vector<std::string> settings;
};

const Story kStories[] = {{"default", {}}, {"stylised", {"--set", "zorbel=1"}}};
const int kFrames[] = {0, 40, 100, 129};

// Pixels that differ from the background by more than this in a channel are
// the scene's: an edge pixel counts once the scene covers about a third of
// it, in the host's supersampled picture and in the browser's alike.
constexpr int kBackgroundTolerance = 24;

bool isScene(const Image& image, int x, int y) {
    const std::uint8_t* p = image.pixel(x, y);
    const int background[3] = {240, 240, 235};  // the host's 0.94, 0.94, 0.92
    for (int c = 0; c < 3; ++c) {
        if (std::abs(p[c] - background[c]) > kBackgroundTolerance) {
            return true;
        }
    }
    return false;
}

// The intersection over the union of two pictures' scene pixels.
double sceneOverlap(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) {
        ADD_FAILURE() << a.width << "x" << a.height << " against " << b.width << "x" << b.height;
        return 0;
    }
    long both = 0, either = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const bool inA = isScene(a, x, y), inB = isScene(b, x, y);
            both += inA && inB ? 1 : 0;
            either += inA || inB ? 1 : 0;
        }
    }
    return either == 0 ? 0 : static_cast<double>(both) / either;
}

long differentPixels(const Image& a, const Image& b) {
    long different = 0;
    for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
        different += a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] ||
                             a.rgba[i + 2] != b.rgba[i + 2]
                         ? 1
                         : 0;
    }
    return different;
}

std::string frameFile(const std::string& stem, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "%s-%04d.png", stem.c_str(), frame);
    return name;
}

// What page_check.js saw of the page; a failure of the test if it saw nothing.
json checkPage(const std::string& page, const std::string& shots) {
    std::vector<std::string> arguments = {PAGE_CHECK, page, shots, "ploven"};
    for (int frame : kFrames) {
        arguments.push_back(std::to_string(frame));
    }
    const HostRun run = runProgram(NODE_PATH, arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const json seen = json::parse(run.out, nullptr, false);
    EXPECT_FALSE(seen.is_discarded()) << run.out << run.err;
    return seen.is_discarded() ? json::object() : seen;
}

TEST(StoryPage, ShowsEachFrameWherePluginHostDrawsIt) {
    TempDir dir;
    for (const Story& story : kStories) {
        SCOPED_TRACE(story.name);
        const std::string out = dir / story.name;
        const std::string glb = out + ".glb", page = out + ".html";
        std::vector<std::string> arguments = {ZORBEL_MODULE_PATH, "--out", out,      "--png-frames",
                                              "--gltf",           glb,     "--html", page};
        arguments.insert(arguments.end(), story.settings.begin(), story.settings.end());
        const HostRun run = runHost(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;

        const json seen = checkPage(page, out);
        ASSERT_TRUE(seen.contains("frames")) << seen.dump();
        EXPECT_EQ(seen["requests"], json::array()) << "the page asked for more than its file";
        EXPECT_EQ(seen["errors"], json::array());

        const tinygltf::Model model = readGlb(readFile(glb));
        const int ball = nodeNamed(model, "ploven");
        const std::vector<float> times =
            floatsOf(model, model.animations.at(0).samplers.at(0).input);
        ASSERT_EQ(seen["frames"].size(), std::size(kFrames));
        for (std::size_t k = 0; k < std::size(kFrames); ++k) {
            const int frame = kFrames[k];
            SCOPED_TRACE("frame " + std::to_string(frame));
            const json& shown = seen["frames"][k];
            EXPECT_EQ(shown["frame"], frame);
            EXPECT_EQ(shown["playing"], false);
            EXPECT_EQ(shown["controlsHidden"], true);
            char time[32];
            std::snprintf(time, sizeof time, "%g", frame / 32.0);
            EXPECT_EQ(shown["label"], "frame " + std::to_string(frame) + " of 129, t = " + time);
            ASSERT_TRUE(shown["positions"].is_array()) << shown.dump();
            EXPECT_EQ(shown["positions"].get<std::vector<float>>(),
                      drawingAt(model, ball, times.at(frame)));

            const double overlap = sceneOverlap(readPng(out + "/" + frameFile("page", frame)),
                                                readPng(out + "/" + frameFile("frame", frame)));
            std::printf("%s story, frame %d: the page's picture overlaps plugin-host's by %.4f\n",
                        story.name, frame, overlap);
            EXPECT_GE(overlap, 0.95);
        }

        // Orbiting moves the view; the button brings back the host's.
        const Image atHost = readPng(out + "/" + frameFile("page", 0));
        EXPECT_GT(differentPixels(readPng(out + "/orbited.png"), atHost), 1000);
        EXPECT_EQ(differentPixels(readPng(out + "/host-camera.png"), atHost), 0);

        // Each frame from its time to the next one's, the last held for a
        // step, round again; paused it stays; the slider shows its frame.
        struct Moment {
            const char* what;
            int frame;
            bool playing;
        };
        const Moment moments[] = {
            {"at the start", 0, true},
            {"1.25 s after the start", 40, true},
            {"1.28 s after the start", 40, true},
            {"4.05 s after the start", 129, true},
            {"4.07 s after the start", 0, true},
            {"paused, then 6 s after the start", 0, false},
            {"the slider moved to 100", 100, false},
            {"played again, 0.25 s later", 108, true},
        };
        ASSERT_EQ(seen["playing"].size(), std::size(moments));
        for (std::size_t m = 0; m < std::size(moments); ++m) {
            const json& moment = seen["playing"][m];
            SCOPED_TRACE(moments[m].what);
            EXPECT_EQ(moment["what"], moments[m].what);
            EXPECT_EQ(moment["frame"], moments[m].frame);
            EXPECT_EQ(moment["playing"], moments[m].playing);
            EXPECT_EQ(moment["controlsHidden"], false);
        }
        EXPECT_EQ(seen["playing"][6]["label"], "frame 100 of 129, t = 3.125");
    }
}

}  // namespace
