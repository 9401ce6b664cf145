// What a frame draws and captures, seen in a real OpenGL context: the two
// captured frames, the faces sent (through OpenGL's feedback mode), the block's
// placement and advance, and the face normals.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "drawn_polygons.h"
#include "fake_host.h"
#include "host_interface/control_id.h"
#include "linked_plugin.h"
#include "plugin/plugin_state.h"
#include "render/offscreen_context.h"
#include "scene/body_tables.h"
#include "scene/build_scene.h"
#include "scene/scene_renderer.h"
#include "test_gl_context.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kViewSize = 200;

OffscreenContext& glContext() {
    return testGlContext(kViewSize, kViewSize);
}

class SceneRenderer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { glContext(); }

    void SetUp() override {
        ASSERT_TRUE(loadLinkedPlugin());
        useTestView();
    }

    void frame(double time) {
        host.time = time;
        linkedPlugin().redraw_driver(1, 0);
    }

    FakeHost host;
};

void expectMatrix(const float* actual, const double (&expected)[16], const char* name) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << name << "[" << i << "]";
    }
}

TEST_F(SceneRenderer, BallMatrixWithDefaultControls) {
    frame(0.0);
    const double c = std::cos(15.0 * kPi / 180.0);
    const double s = std::sin(15.0 * kPi / 180.0);
    // Column-major: the x axis, the y axis turned by 15 degrees about x, the z
    // axis likewise, then the translation.
    const double expected[16] = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 2, 0.8506508, -20, 1};
    expectMatrix(plugin.scene.lastDrawn.ballMatrix, expected, "ballMatrix");
    EXPECT_EQ(plugin.scene.lastDrawn.ballMatrix[12], 2.0f);
    EXPECT_EQ(plugin.scene.lastDrawn.ballMatrix[13], static_cast<float>(0.850650808352));
    EXPECT_EQ(plugin.scene.lastDrawn.ballMatrix[14], -20.0f);
    EXPECT_EQ(plugin.scene.lastDrawn.ballMatrix[15], 1.0f);
}

struct WallCase {
    double rotate;
    double xAxis[3];  // where the wall frame's x axis points in the eye's frame
    double zAxis[3];
};

void PrintTo(const WallCase& w, std::ostream* os) {
    *os << "rotate " << w.rotate;
}

class WallMatrix : public SceneRenderer, public ::testing::WithParamInterface<WallCase> {};

INSTANTIATE_TEST_SUITE_P(SceneRenderer, WallMatrix,
                         ::testing::Values(WallCase{0, {1, 0, 0}, {0, 0, 1}},
                                           WallCase{90, {0, 0, -1}, {1, 0, 0}},
                                           WallCase{180, {-1, 0, 0}, {0, 0, -1}}));

TEST_P(WallMatrix, TranslatedAndTurnedAboutY) {
    host.set(ControlId::WallX, 7.0);
    host.set(ControlId::WallY, -3.0);
    host.set(ControlId::WallRotate, GetParam().rotate);
    frame(0.0);
    const WallCase& w = GetParam();
    const double expected[16] = {w.xAxis[0], w.xAxis[1], w.xAxis[2], 0, 0, 1,  0,   0,
                                 w.zAxis[0], w.zAxis[1], w.zAxis[2], 0, 7, -3, -40, 1};
    expectMatrix(plugin.scene.lastDrawn.wallMatrix, expected, "wallMatrix");
}

TEST_F(SceneRenderer, AStillFrameReadsOnlyThePlacementControls) {
    frame(0.0);
    host.clearReads();
    frame(0.0);
    const std::map<int, int> expected = {{1, 1}, {2, 1}, {3, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}};
    EXPECT_EQ(host.readsPerControl, expected);
}

TEST_F(SceneRenderer, PlacementControlsAreReadAfreshEveryFrame) {
    frame(0.0);
    host.set(ControlId::StartX, -1.5);
    host.set(ControlId::StartZ, -12.0);
    host.set(ControlId::WallZ, -7.0);
    frame(0.0);
    EXPECT_EQ(plugin.scene.lastDrawn.ballMatrix[12], -1.5f);
    EXPECT_EQ(plugin.scene.lastDrawn.ballMatrix[14], -12.0f);
    EXPECT_EQ(plugin.scene.lastDrawn.wallMatrix[14], -7.0f);
}

// The 20 faces come first, each as its three particles' current positions in
// table order, placed by the ball's frame.
TEST_F(SceneRenderer, FacesAreDrawnAtTheCurrentPositionsInTheBallFrame) {
    host.set(ControlId::StartX, -1.5);
    host.set(ControlId::StartY, 2.25);
    host.set(ControlId::StartZ, -15.0);
    for (int i = 0; i < 10; ++i) {
        frame(i / 32.0);  // the wall hit and the first press frames move the ball
    }
    const std::vector<DrawnPolygon> polygons = drawnPolygons([&] { frame(9 / 32.0); });

    const double c = std::cos(15.0 * kPi / 180.0);
    const double s = std::sin(15.0 * kPi / 180.0);
    ASSERT_GE(polygons.size(), 20u);
    for (int t = 0; t < kFaceCount; ++t) {
        ASSERT_EQ(polygons[t].eye.size(), 3u) << "face " << t;
        for (int k = 0; k < 3; ++k) {
            const Vec3& p = plugin.scene.sceneSystem->particles[triangles[t][k]]->position;
            const double x = p.x - 1.5;
            const double y = c * p.y - s * p.z + 2.25;
            EXPECT_NEAR(polygons[t].eye[k].x, x, 1e-3) << "face " << t << " corner " << k;
            EXPECT_NEAR(polygons[t].eye[k].y, y, 1e-3) << "face " << t << " corner " << k;
        }
    }
    double moved = 0.0;
    for (int i = 0; i < kParticleCount; ++i) {
        moved = std::max(
            moved, (plugin.scene.sceneSystem->particles[i]->position - restPositions[i]).length());
    }
    EXPECT_GT(moved, 0.1) << "the ball was drawn pressed, not at rest";
}

// Bitwise, so that a NaN compares equal to the same NaN.
template <typename T>
std::vector<unsigned char> bytesOf(const T& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    return {bytes, bytes + sizeof value};
}

// Everything drawScene can reach: the plug-in's state object, the particle
// system and its particles.
std::vector<unsigned char> reachableState() {
    std::vector<unsigned char> out = bytesOf(plugin);
    const ParticleSystem& system = *plugin.scene.sceneSystem;
    const std::vector<unsigned char> systemBytes = bytesOf(system);
    out.insert(out.end(), systemBytes.begin(), systemBytes.end());
    for (const Particle* p : system.particles) {
        const std::vector<unsigned char> particle = bytesOf(*p);
        out.insert(out.end(), particle.begin(), particle.end());
    }
    for (const Force* f : system.forces) {
        const std::vector<unsigned char> force = bytesOf(f);
        out.insert(out.end(), force.begin(), force.end());
    }
    return out;
}

// Drawn as the frame driver draws: from the identity model-view matrix.
CapturedFrames drawSceneFromTheEye() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return drawScene(plugin.scene, plugin.host);
}

// In the middle of the story, at a positive clock: the drawing changes
// nothing of the scene or the host state, the block included, and hands
// back the frames that the frame driver stored for the same controls.
TEST_F(SceneRenderer, DrawingChangesNoStateAndHandsBackTheFramesItCaptured) {
    static_assert(std::is_trivially_copyable_v<PluginState>);
    for (int i = 0; i < 10; ++i) {
        frame(i / 32.0);
    }
    ASSERT_TRUE(plugin.scene.ballController.blockArrived) << "the ball is being pressed";
    ASSERT_TRUE(plugin.scene.angleForcesInstalled);
    host.time = 10 / 32.0;
    plugin.host.currentTime = 10 / 32.0;
    const double blockX = plugin.scene.blockX;
    const std::vector<unsigned char> before = reachableState();

    const CapturedFrames drawn = drawSceneFromTheEye();

    EXPECT_TRUE(reachableState() == before) << "the drawing changed the plug-in's state";
    EXPECT_EQ(plugin.scene.blockX, blockX) << "the drawing moved the block";
    EXPECT_TRUE(bytesOf(drawn) == bytesOf(plugin.scene.lastDrawn))
        << "the frames handed back differ from those the last frame kept";
    EXPECT_EQ(drawn.ballMatrix[15], 1.0f);
    EXPECT_EQ(drawn.wallMatrix[15], 1.0f);
}

// The block's box spans 0..3 along x of its frame, so its leftmost drawn x is
// the frame's x: the block is drawn where the scene has it, and stays there.
TEST_F(SceneRenderer, TheBlockIsDrawnWhereTheSceneHasIt) {
    plugin.host.currentTime = 0.5;
    for (const double blockX : {kBlockStartX, -2.5, 4.0}) {
        plugin.scene.blockX = blockX;
        const std::vector<DrawnPolygon> polygons = drawnPolygons([] { drawSceneFromTheEye(); });
        ASSERT_GT(polygons.size(), 20u) << "block at " << blockX;
        const SpanInX block = spanInX(polygons, 20);
        EXPECT_NEAR(block.left, blockX, 1e-3);
        EXPECT_NEAR(block.right - block.left, blockSize, 1e-3) << "block at " << blockX;
        EXPECT_EQ(plugin.scene.blockX, blockX);
    }
}

// The normal a face is sent with shows in its lighting: light 1 is white and
// the only light, the material has no specular part and the default ambient
// gives 0.2 x 0.2, so each lit channel is 0.04 + diffuse x max(0, N.L). At
// rest that matches the unit normal of every face pointing into the ball.
TEST_F(SceneRenderer, FacesAreLitWithInwardUnitNormalsAtRest) {
    const std::vector<DrawnPolygon> polygons = drawnPolygons([&] { frame(0.0); });
    ASSERT_GE(polygons.size(), 20u);

    const double c = std::cos(15.0 * kPi / 180.0);
    const double s = std::sin(15.0 * kPi / 180.0);
    auto toEye = [&](const Vec3& v, double w) {  // the default ball frame; w 0 for directions
        return Vec3(v.x + 2.0 * w, c * v.y - s * v.z + 0.8506508 * w, s * v.y + c * v.z - 20.0 * w);
    };
    const Vec3 light(-3.0, 0.0, -2.0);
    const Vec3 diffuse(0.8, 0.3, 0.8);
    int litFaces = 0;
    for (int t = 0; t < kFaceCount; ++t) {
        const Vec3& p0 = restPositions[triangles[t][0]];
        const Vec3& p1 = restPositions[triangles[t][1]];
        const Vec3& p2 = restPositions[triangles[t][2]];
        // Inward: opposite to the centroid's direction, the centre being the origin.
        const Vec3 inward = -((p0 + p1 + p2) / 3.0).normalized();
        const Vec3 cross((p0.y - p1.y) * (p1.z - p2.z) - (p0.z - p1.z) * (p1.y - p2.y),
                         (p0.z - p1.z) * (p1.x - p2.x) - (p0.x - p1.x) * (p1.z - p2.z),
                         (p0.x - p1.x) * (p1.y - p2.y) - (p0.y - p1.y) * (p1.x - p2.x));
        const Vec3 normal = cross.normalized();
        ASSERT_GT(dot(normal, inward), 0.9) << "face " << t;
        const Vec3 eyeNormal = toEye(normal, 0.0);
        const Vec3 corners[3] = {p0, p1, p2};
        ASSERT_EQ(polygons[t].colour.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            const Vec3 toLight = (light - toEye(corners[k], 1.0)).normalized();
            const double lambert = std::max(0.0, dot(eyeNormal, toLight));
            litFaces += lambert > 0.1 ? 1 : 0;
            for (int channel = 0; channel < 3; ++channel) {
                EXPECT_NEAR(polygons[t].colour[k][channel], 0.04 + diffuse[channel] * lambert, 2e-3)
                    << "face " << t << " corner " << k << " channel " << channel;
            }
        }
    }
    EXPECT_GT(litFaces, 0) << "some faces turn their inward normal to the light";
}

struct NormalCase {
    Vec3 e1, e2, expected;
};

TEST(FaceNormal, UnitCrossProductOrZero) {
    const double r = 1.0 / std::sqrt(54.0);
    const NormalCase cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{2, 0, 0}, {0, 0, 3}, {0, -1, 0}},
        {{1, 2, 3}, {4, 5, 6}, {-3 * r, 6 * r, -3 * r}},
        // Coincident corners or parallel edges: the zero normal, not NaN.
        {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}},
        {{1, 2, 3}, {2, 4, 6}, {0, 0, 0}},
    };
    for (const NormalCase& c : cases) {
        const Vec3 n = faceNormal(c.e1, c.e2);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(n[k], c.expected[k], 1e-15)
                << "(" << c.e1.x << "," << c.e1.y << "," << c.e1.z << ") x (" << c.e2.x << ","
                << c.e2.y << "," << c.e2.z << ")[" << k << "]";
        }
    }
}

}  // namespace
