// plugin-host --gltf and --html on the real plug-in's stories: the file the
// reference validator passes, holding in each frame what the boundary trace
// of the same run says the plug-in drew (each coordinate within a float step
// of it, most exactly), the page holding that same file, and a run that the
// export leaves unchanged call for call.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "glb_file.h"
#include "host_run.h"
#include "render/camera.h"
#include "story_frames.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kWidth = 160, kHeight = 120;
const std::string kSize = "--size=160x120";

struct Story {
    const char* name;
    std::vector<std::string> settings;
};

const Story kStories[] = {{"default", {}}, {"stylised", {"--set", "zorbel=1"}}};

// Where the file's camera shows a point, as (column, row) of a picture of
// width x height: the point into the camera node's frame, then glTF's
// perspective.
std::array<double, 2> cameraPixel(const tinygltf::Model& model, const std::array<float, 3>& p,
                                  int width, int height) {
    const tinygltf::Node& node = model.nodes.at(nodeNamed(model, "host camera"));
    const tinygltf::PerspectiveCamera& lens = model.cameras.at(node.camera).perspective;
    const double x = node.rotation[0], y = node.rotation[1], z = node.rotation[2],
                 w = node.rotation[3];
    // The conjugate rotation of (p - translation).
    const double d[3] = {p[0] - node.translation[0], p[1] - node.translation[1],
                         p[2] - node.translation[2]};
    const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
                            {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
                            {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)}};
    double eye[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) {
            eye[i] += r[i][k] * d[k];
        }
    }
    const double f = std::tan(lens.yfov / 2);
    const double ndcX = eye[0] / -eye[2] / (lens.aspectRatio * f), ndcY = eye[1] / -eye[2] / f;
    return {(ndcX + 1) / 2 * width, (1 - ndcY) / 2 * height};
}

HostRun play(const Story& story, const std::vector<std::string>& extra) {
    std::vector<std::string> arguments = {ZORBEL_MODULE_PATH, kSize};
    arguments.insert(arguments.end(), story.settings.begin(), story.settings.end());
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return runHost(arguments);
}

// Both stories, traced and baked in one run: the validator finds nothing to
// say; every frame's vertices come back from the mesh's own positions (the
// first frame) and their frame's offset within a float step of the trace's
// vertices through the trace's matrices (the count of exact ones printed),
// frames 0, 5, 40, 100 and 129 seen from the file's camera where the host
// drew them; the block where the trace put it; the last frame held a step.
TEST(StoryBake, HoldsWhatTheTraceSaysWasDrawn) {
    TempDir dir;
    for (const Story& story : kStories) {
        SCOPED_TRACE(story.name);
        const std::string glb = dir / (std::string(story.name) + ".glb");
        const std::string trace = dir / (std::string(story.name) + ".trace");
        const HostRun run =
            play(story, {"--out", dir / story.name, "--trace", trace, "--gltf", glb});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find(glb), std::string::npos) << run.out;

        const Validation validation = validateGlb(glb);
        std::printf("%s", validation.report.c_str());
        EXPECT_EQ(validation.exitCode, 0) << validation.report;
        EXPECT_NE(validation.report.find(": 0 errors, 0 warnings"), std::string::npos);

        const std::vector<TracedFrame> frames = tracedFrames(trace);
        ASSERT_EQ(frames.size(), 130u);
        const tinygltf::Model model = readGlb(readFile(glb));
        ASSERT_EQ(model.animations.size(), 1u);
        const std::vector<float> times = floatsOf(model, model.animations[0].samplers.at(0).input);
        ASSERT_EQ(times.size(), frames.size() + 1);
        for (std::size_t f = 0; f < frames.size(); ++f) {
            EXPECT_EQ(times[f], static_cast<float>(frames[f].time)) << "frame " << f;
        }
        EXPECT_EQ(times.back(), 130 / 32.0f);  // frames x step

        const int drawing = nodeNamed(model, "ploven");
        const int block = nodeNamed(model, "block 1");
        ASSERT_GE(drawing, 0);
        ASSERT_GE(block, 0);
        const std::vector<float> translation = channelValues(model, block, "translation");
        const std::vector<float> rotation = channelValues(model, block, "rotation");
        const std::vector<float> scale = channelValues(model, block, "scale");
        const tinygltf::Primitive& ball =
            model.meshes.at(model.nodes.at(drawing).mesh).primitives.at(0);
        const std::vector<float> base = floatsOf(model, ball.attributes.at("POSITION"));
        std::size_t coordinates = 0, exact = 0, oneStep = 0;
        long mostSteps = 0;
        double largestError = 0;
        for (std::size_t f = 0; f < frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            const TracedFrame& traced = frames[f];
            ASSERT_EQ(traced.vertices.size(), 60u);
            std::vector<float> expected;
            for (const auto& v : traced.vertices) {
                const std::array<float, 3> p = world(traced.ballMatrix, v);
                expected.insert(expected.end(), p.begin(), p.end());
            }
            if (f == 0) {
                EXPECT_EQ(base, expected);  // a reader without morph targets sees frame 0
            }
            const std::vector<float> read = drawingAt(model, drawing, times[f]);
            ASSERT_EQ(read.size(), expected.size());
            for (std::size_t i = 0; i < read.size(); ++i) {
                // Within a float step of the position, or of the offset where
                // that is the larger: base + offset, added in float, can
                // come no nearer.
                const float offset = static_cast<float>(double(expected[i]) - base[i]);
                const float larger = std::max(std::fabs(expected[i]), std::fabs(offset));
                EXPECT_LE(std::fabs(double(read[i]) - expected[i]),
                          std::nextafter(larger, INFINITY) - larger)
                    << "coordinate " << i << ": " << read[i] << " for " << expected[i];
                const long steps = floatSteps(read[i], expected[i]);
                mostSteps = std::max(mostSteps, steps);
                largestError = std::max(largestError, std::fabs(double(read[i]) - expected[i]));
                exact += steps == 0 ? 1 : 0;
                oneStep += steps == 1 ? 1 : 0;
                ++coordinates;
            }
            if (f != 0 && f != 5 && f != 40 && f != 100 && f != 129) {
                continue;
            }
            // Seen from the file's camera, each vertex lands where the host drew it.
            const Camera host = Camera::framingScene(kWidth, kHeight);
            for (std::size_t i = 0; i < expected.size(); i += 3) {
                const std::array<double, 2> inFile = cameraPixel(
                    model, {expected[i], expected[i + 1], expected[i + 2]}, kWidth, kHeight);
                const std::array<double, 2> drawn =
                    host.pixelOf(expected[i], expected[i + 1], expected[i + 2], kWidth, kHeight);
                EXPECT_NEAR(inFile[0], drawn[0], 1e-3);
                EXPECT_NEAR(inFile[1], drawn[1], 1e-3);
            }

            // The block: translated, then turned about its axis, at its size.
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(translation.at(3 * f + c), static_cast<float>(traced.boxTranslation[c]));
                EXPECT_EQ(scale.at(3 * f + c), static_cast<float>(traced.boxSize[c]));
            }
            const double half = traced.boxRotation[0] * kPi / 360;
            const double axis = std::sqrt(traced.boxRotation[1] * traced.boxRotation[1] +
                                          traced.boxRotation[2] * traced.boxRotation[2] +
                                          traced.boxRotation[3] * traced.boxRotation[3]);
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(rotation.at(4 * f + c),
                            std::sin(half) * traced.boxRotation[c + 1] / axis, 1e-7);
            }
            EXPECT_NEAR(rotation.at(4 * f + 3), std::cos(half), 1e-7);
        }
        // The hold: the last frame's block again.
        EXPECT_EQ(std::vector<float>(translation.end() - 3, translation.end()),
                  std::vector<float>(translation.end() - 6, translation.end() - 3));
        std::printf(
            "%s story: of %zu coordinates %zu exact, %zu one float step off, %zu more (at most "
            "%ld steps, %.3g units)\n",
            story.name, coordinates, exact, oneStep, coordinates - exact - oneStep, mostSteps,
            largestError);
    }
}

// The export changes nothing the plug-in sees: the trace of a run with the
// file and the page is the trace of a run without them, byte for byte. The
// page holds the very file, and --html alone writes the same page. A replay
// of the run without OpenGL bakes the same file and page.
TEST(StoryBake, LeavesEveryCallOfThePlugInAsItWas) {
    TempDir dir;
    const Story& story = kStories[0];
    ASSERT_EQ(play(story, {"--out", dir / "plain", "--trace", dir / "plain.trace"}).exitCode, 0);
    const HostRun baked = play(story, {"--out", dir / "baked", "--trace", dir / "baked.trace",
                                       "--gltf", dir / "story.glb", "--html", dir / "story.html"});
    ASSERT_EQ(baked.exitCode, 0) << baked.err;
    EXPECT_NE(baked.out.find(dir / "story.html" + " (web page, 130 frames, "), std::string::npos)
        << baked.out;
    const std::string plain = readFile(dir / "plain.trace");
    EXPECT_GT(plain.size(), 100000u);
    EXPECT_EQ(readFile(dir / "baked.trace"), plain);
    const std::string glb = readFile(dir / "story.glb");
    EXPECT_GT(glb.size(), 100000u);
    const std::string page = readFile(dir / "story.html");
    EXPECT_EQ(glbInPage(page), glb);

    const HostRun alone = play(story, {"--out", dir / "alone", "--html", dir / "alone.html"});
    ASSERT_EQ(alone.exitCode, 0) << alone.err;
    EXPECT_EQ(readFile(dir / "alone.html"), page);

    const HostRun replay = play(
        story, {"--trace", dir / "replayed.trace", "--replay", dir / "plain.trace", "--no-render",
                "--gltf", dir / "replayed.glb", "--html", dir / "replayed.html"});
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(readFile(dir / "replayed.glb"), glb);
    EXPECT_EQ(readFile(dir / "replayed.html"), page);
}

// What a plug-in sets up in init, OpenGL keeps for its frames, and so does
// the bake: its light is in the file.
TEST(StoryBake, KeepsWhatThePlugInSetUpInInit) {
    TempDir dir;
    const HostRun run = runHost({LIGHT_FIXTURE_PATH, kSize, "--frames", "2", "--out", dir / "out",
                                 "--gltf", dir / "lit.glb"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const tinygltf::Model model = readGlb(readFile(dir / "lit.glb"));
    ASSERT_EQ(model.lights.size(), 1u);
    EXPECT_EQ(model.nodes.at(nodeNamed(model, "triangle light")).translation,
              (std::vector<double>{0, 5, 0}));
    const Validation validation = validateGlb(dir / "lit.glb");
    EXPECT_EQ(validation.exitCode, 0) << validation.report;
}

// A plug-in that draws nothing gives a valid file of an empty scene, and
// says so; bad input gives one line, exit code 1 and no file at all, the
// pictures included.
TEST(StoryBake, RefusesBadInputAndWritesNothing) {
    TempDir dir;
    const std::string empty = dir / "empty.glb";
    const HostRun nothing = runHost({fixtureModule("recording"), kSize, "--frames", "3", "--out",
                                     dir / "empty", "--gltf", empty});
    ASSERT_EQ(nothing.exitCode, 0) << nothing.err;
    EXPECT_NE((nothing.out + nothing.err).find("drew nothing"), std::string::npos) << nothing.out;
    const Validation validation = validateGlb(empty);
    EXPECT_EQ(validation.exitCode, 0) << validation.report;

    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::string out = dir / "out";
    const Case cases[] = {
        {"a folder that does not exist",
         {ZORBEL_MODULE_PATH, "--gltf", dir / "missing/story.glb", "--out", out},
         "missing"},
        {"a folder for a file", {ZORBEL_MODULE_PATH, "--gltf", dir.path(), "--out", out}, "glb"},
        {"no file", {ZORBEL_MODULE_PATH, "--out", out, "--gltf"}, "--gltf"},
        {"a vertex that is not a number",
         {NAN_FIXTURE_PATH, "--frames", "3", "--gltf", dir / "nan.glb", "--out", out},
         "frame 1: a vertex is not a finite float"},
        {"a page in a folder that does not exist",
         {ZORBEL_MODULE_PATH, "--html", dir / "missing/story.html", "--out", out},
         "cannot write web page '" + dir / "missing/story.html" + "': No such file or directory"},
        {"a folder for a page",
         {ZORBEL_MODULE_PATH, "--html", dir.path(), "--out", out},
         "--html: '" + dir.path() + "' is not the name of a .html file"},
        {"a page not named .html",
         {ZORBEL_MODULE_PATH, "--html", dir / "story.htm", "--out", out},
         ".html file"},
        {"no page", {ZORBEL_MODULE_PATH, "--out", out, "--html"}, "--html"},
        {"a page of a vertex that is not a number",
         {NAN_FIXTURE_PATH, "--frames", "3", "--html", dir / "nan.html", "--out", out},
         "frame 1: a vertex is not a finite float"},
        {"a page in the trace's file",
         {ZORBEL_MODULE_PATH, "--html", dir / "story.html", "--trace", dir / "story.html", "--out",
          out},
         "--trace and --html name the same file '" + dir / "story.html" + "'"},
        {"a file in the trace's, by another path",
         {ZORBEL_MODULE_PATH, "--gltf", dir / "empty/../story.glb", "--trace", dir / "story.glb",
          "--out", out},
         "--trace '" + dir / "story.glb" + "' and --gltf '" + dir / "empty/../story.glb" +
             "' name the same file"},
        {"a page that is good beside a file that is not",
         {ZORBEL_MODULE_PATH, "--html", dir / "story.html", "--gltf", dir / "story.gltf", "--out",
          out},
         "is not the name of a .glb file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back(kSize);
        const HostRun run = runHost(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        // One error line, the last: a progress line may come before it.
        const std::size_t lastLine = run.err.rfind('\n', run.err.size() - 2) + 1;
        EXPECT_EQ(run.err.find("plugin-host: error: "), lastLine) << run.err;
        EXPECT_NE(run.err.find(c.message, lastLine), std::string::npos) << run.err;
        EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"empty", "empty.glb"}));
    }
}

}  // namespace
