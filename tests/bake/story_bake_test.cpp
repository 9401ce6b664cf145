// plugin-host --gltf on the real plug-in's stories: the file the reference
// validator passes, holding in each frame exactly what the boundary trace
// of the same run says the plug-in drew, and a run that the export leaves
// unchanged call for call.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "glb_file.h"
#include "host_run.h"
#include "render/camera.h"
#include "trace/boundary_trace.h"
#include "trace/hex_float.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kWidth = 160, kHeight = 120;
const std::string kSize = "--size=160x120";

struct Story {
    const char* name;
    std::vector<std::string> settings;
};

const Story kStories[] = {{"default", {}}, {"stylised", {"--set", "zorbel=1"}}};

// What the trace says of one frame of the plug-in's drawing.
struct TracedFrame {
    double time = NAN;
    std::array<double, 16> ballMatrix{};  // the model-view read back before the ball's triangles
    std::vector<std::array<double, 3>> vertices;
    std::array<double, 3> boxTranslation{}, boxSize{};
    std::array<double, 4> boxRotation{};  // degrees, axis
};

std::vector<double> numbers(const std::vector<std::string>& words, std::size_t from) {
    std::vector<double> values;
    for (std::size_t i = from; i < words.size(); ++i) {
        double value = 0;
        EXPECT_TRUE(parseHexFloat(words[i], value)) << words[i];
        values.push_back(value);
    }
    return values;
}

std::vector<TracedFrame> tracedFrames(const std::string& path) {
    std::ifstream in(path);
    std::vector<TracedFrame> frames;
    std::array<double, 16> modelView{};
    std::vector<double> translation, rotation;
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> words = traceWords(line);
        if (words.empty()) {
            continue;
        }
        const std::string& call = words[0];
        if (call == "export" && words.size() > 1 && words[1] == "redraw_driver") {
            frames.emplace_back();
        } else if (frames.empty()) {
            continue;
        } else if (call == "getTime" && std::isnan(frames.back().time)) {
            frames.back().time = numbers(words, 2).at(0);
        } else if (call == "glGetFloatv" && words.at(1) == "0xba6") {
            const std::vector<double> m = numbers(words, 3);
            std::copy(m.begin(), m.end(), modelView.begin());
        } else if (call == "glBegin") {
            frames.back().ballMatrix = modelView;
        } else if (call == "glVertex3d") {
            const std::vector<double> v = numbers(words, 1);
            frames.back().vertices.push_back({v.at(0), v.at(1), v.at(2)});
        } else if (call == "glTranslatef") {
            translation = numbers(words, 1);
        } else if (call == "glRotatef") {
            rotation = numbers(words, 1);
        } else if (call == "box") {
            const std::vector<double> size = numbers(words, 1);
            std::copy(translation.begin(), translation.end(), frames.back().boxTranslation.begin());
            std::copy(rotation.begin(), rotation.end(), frames.back().boxRotation.begin());
            std::copy(size.begin(), size.end(), frames.back().boxSize.begin());
        }
    }
    return frames;
}

// A vertex through the matrix, as OpenGL's column-major product.
std::array<float, 3> world(const std::array<double, 16>& m, const std::array<double, 3>& v) {
    std::array<float, 3> result{};
    for (int r = 0; r < 3; ++r) {
        result[r] = static_cast<float>(m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r]);
    }
    return result;
}

// The positions of the drawing's mesh at a time, as an importer computes
// them: its own plus each morph target by its weight at that time.
std::vector<float> drawingAt(const tinygltf::Model& model, int node, float time) {
    const tinygltf::Primitive& p = model.meshes.at(model.nodes.at(node).mesh).primitives.at(0);
    const std::vector<float> weights = sampledAt(model, node, "weights", time);
    std::vector<float> positions = floatsOf(model, p.attributes.at("POSITION"));
    EXPECT_EQ(weights.size(), p.targets.size());
    for (std::size_t t = 0; t < p.targets.size() && t < weights.size(); ++t) {
        if (weights[t] != 0) {
            const std::vector<float> target = floatsOf(model, p.targets[t].at("POSITION"));
            for (std::size_t i = 0; i < positions.size(); ++i) {
                positions[i] += weights[t] * target[i];
            }
        }
    }
    return positions;
}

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
// say, and frames 0, 5, 40, 100 and 129 hold exactly the trace's vertices
// through the trace's matrices, and the block where the trace put it.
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
        ASSERT_EQ(times.size(), frames.size());
        for (std::size_t f = 0; f < frames.size(); ++f) {
            EXPECT_EQ(times[f], static_cast<float>(frames[f].time)) << "frame " << f;
        }

        const int drawing = nodeNamed(model, "drawing");
        const int block = nodeNamed(model, "box 1");
        ASSERT_GE(drawing, 0);
        ASSERT_GE(block, 0);
        const std::vector<float> translation = channelValues(model, block, "translation");
        const std::vector<float> rotation = channelValues(model, block, "rotation");
        const std::vector<float> scale = channelValues(model, block, "scale");
        for (std::size_t f : {0, 5, 40, 100, 129}) {
            SCOPED_TRACE("frame " + std::to_string(f));
            const TracedFrame& traced = frames[f];
            ASSERT_EQ(traced.vertices.size(), 60u);
            std::vector<float> expected;
            for (const auto& v : traced.vertices) {
                const std::array<float, 3> p = world(traced.ballMatrix, v);
                expected.insert(expected.end(), p.begin(), p.end());
            }
            EXPECT_EQ(drawingAt(model, drawing, times[f]), expected);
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
    }
}

// The export changes nothing the plug-in sees: the trace of a run with it
// is the trace of a run without it, byte for byte. And a replay of that
// run without OpenGL bakes the same file.
TEST(StoryBake, LeavesEveryCallOfThePlugInAsItWas) {
    TempDir dir;
    const Story& story = kStories[0];
    ASSERT_EQ(play(story, {"--out", dir / "plain", "--trace", dir / "plain.trace"}).exitCode, 0);
    ASSERT_EQ(play(story, {"--out", dir / "baked", "--trace", dir / "baked.trace", "--gltf",
                           dir / "story.glb"})
                  .exitCode,
              0);
    const std::string plain = readFile(dir / "plain.trace");
    EXPECT_GT(plain.size(), 100000u);
    EXPECT_EQ(readFile(dir / "baked.trace"), plain);

    const HostRun replay =
        play(story, {"--trace", dir / "replayed.trace", "--replay", dir / "plain.trace",
                     "--no-render", "--gltf", dir / "replayed.glb"});
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_GT(readFile(dir / "story.glb").size(), 100000u);
    EXPECT_EQ(readFile(dir / "replayed.glb"), readFile(dir / "story.glb"));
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
    EXPECT_EQ(model.nodes.at(nodeNamed(model, "light 1")).translation,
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
        const char* message;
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
