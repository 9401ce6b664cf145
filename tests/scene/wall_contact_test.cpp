// The wall box test against a wall frame captured by a real drawn frame, and
// the point transform it shares with the controller.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "fake_host.h"
#include "host_interface/control_id.h"
#include "linked_plugin.h"
#include "plugin/plugin_state.h"
#include "render/offscreen_context.h"
#include "scene/scene_renderer.h"
#include "scene/wall_contact.h"
#include "test_gl_context.h"

namespace {

class WallContact : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { testGlContext(); }

    void SetUp() override { ASSERT_TRUE(loadLinkedPlugin()); }

    // Draws a still frame with the wall placed so, which captures its frame.
    void placeWall(double x, double y, double z, double rotate) {
        host.set(ControlId::WallX, x);
        host.set(ControlId::WallY, y);
        host.set(ControlId::WallZ, z);
        host.set(ControlId::WallRotate, rotate);
        host.time = 0.0;
        linkedPlugin().redraw_driver(1, 0);
        host.clearReads();
    }

    // Against the wall frame that the last frame captured, as the controller tests.
    static bool insideWall(Vec3 p) {
        SceneState& scene = plugin.scene;
        return insideWallBox(plugin.host, scene.lastDrawn.wallMatrix, scene.keptWallInverse, p);
    }

    void sizeWall(double width, double length, double height) {
        host.set(ControlId::WallWidth, width);
        host.set(ControlId::WallLength, length);
        host.set(ControlId::WallHeight, height);
    }

    FakeHost host;
};

struct PointCase {
    Vec3 point;
    bool inside;
};

// Wall at the origin, unturned, 20 x 40 x 50: 0.4 of slack on every face,
// with strict bounds.
TEST_F(WallContact, BoundariesOfTheEnlargedBox) {
    placeWall(0, 0, 0, 0);
    sizeWall(20, 40, 50);
    const PointCase cases[] = {
        {{-0.39, 1, 1}, true}, {{-0.4, 1, 1}, false}, {{20.35, 1, 1}, true}, {{20.45, 1, 1}, false},
        {{1, -0.39, 1}, true}, {{1, -0.4, 1}, false}, {{1, 40.3, 1}, true},  {{1, 40.45, 1}, false},
        {{1, 1, -0.39}, true}, {{1, 1, -0.4}, false}, {{1, 1, 50.35}, true}, {{1, 1, 50.5}, false},
    };
    for (const PointCase& c : cases) {
        EXPECT_EQ(insideWall(c.point), c.inside)
            << "(" << c.point.x << ", " << c.point.y << ", " << c.point.z << ")";
    }
}

// Turned by 90 degrees about y the wall's x axis runs along world -z and its z
// axis along world +x.
TEST_F(WallContact, ATurnedWall) {
    placeWall(3, -20, -40, 90);
    struct Size {
        double width, length, height;
    };
    // (wall x, wall y + 1, wall z - 5) is (5, 1, 0) in the wall's frame.
    for (const Size& s : {Size{10, 10, 10}, Size{50, 80, 80}, Size{20, 40, 50}}) {
        sizeWall(s.width, s.length, s.height);
        EXPECT_TRUE(insideWall({3, -19, -45})) << s.width << " " << s.length << " " << s.height;
    }
    sizeWall(20, 40, 50);
    const PointCase cases[] = {
        {{3, -19, -40 - 20.3}, true},                                 // wall x 20.3
        {{3, -19, -40 - 20.5}, false}, {{3, -19, -40 + 0.3}, true},   // wall x -0.3
        {{3, -19, -40 + 0.5}, false},  {{3 - 0.3, -19, -45}, true},   // wall z -0.3
        {{3 - 0.5, -19, -45}, false},  {{3 + 50.3, -19, -45}, true},  // wall z 50.3
        {{3 + 50.5, -19, -45}, false},
    };
    for (const PointCase& c : cases) {
        EXPECT_EQ(insideWall(c.point), c.inside)
            << "(" << c.point.x << ", " << c.point.y << ", " << c.point.z << ")";
    }
}

// An extent is asked for only once the bounds before it have passed.
TEST_F(WallContact, ReadsAnExtentOnlyWhenItIsNeeded) {
    placeWall(0, 0, 0, 0);
    struct ReadCase {
        Vec3 point;
        int widthReads, lengthReads, heightReads;
        bool inside;
    };
    const ReadCase cases[] = {
        {{-0.5, 1, 1}, 0, 0, 0, false}, {{20.5, 1, 1}, 1, 0, 0, false},
        {{1, -0.5, 1}, 1, 0, 0, false}, {{1, 40.5, 1}, 1, 1, 0, false},
        {{1, 1, -0.5}, 1, 1, 0, false}, {{1, 1, 50.5}, 1, 1, 1, false},
        {{1, 1, 1}, 1, 1, 1, true},
    };
    for (const ReadCase& c : cases) {
        host.clearReads();
        EXPECT_EQ(insideWall(c.point), c.inside) << c.point.x << " " << c.point.y;
        EXPECT_EQ(host.reads(ControlId::WallWidth), c.widthReads) << c.point.x << " " << c.point.y;
        EXPECT_EQ(host.reads(ControlId::WallLength), c.lengthReads)
            << c.point.x << " " << c.point.y;
        EXPECT_EQ(host.reads(ControlId::WallHeight), c.heightReads)
            << c.point.x << " " << c.point.y;
        EXPECT_EQ(host.readModelIds.size(),
                  static_cast<std::size_t>(c.widthReads + c.lengthReads + c.heightReads));
    }
}

TEST_F(WallContact, FollowsTheMostRecentlyCapturedFrame) {
    placeWall(0, 0, 0, 0);
    EXPECT_TRUE(insideWall({1, 1, 1}));
    placeWall(10, 0, 0, 0);
    EXPECT_FALSE(insideWall({1, 1, 1}));
    EXPECT_TRUE(insideWall({11, 1, 1}));
}

// Before the first drawing the captured frame is all zeros and cannot be
// inverted: nothing is inside, and no extent is read.
TEST_F(WallContact, NothingIsInsideAnUncapturedWall) {
    for (const Vec3& p : {Vec3{0, 0, 0}, Vec3{1, 1, 1}, Vec3{3, -19, -39}}) {
        EXPECT_FALSE(insideWall(p));
    }
    EXPECT_TRUE(host.readModelIds.empty());
}

TEST(TransformPoint, AppliesAColumnMajorMatrixWithoutDividingByW) {
    struct Case {
        float m[16];
        Vec3 point, expected;
    };
    const Case cases[] = {
        {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1.5, -2, 3}, {1.5, -2, 3}},
        {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}, {1.5, -2, 3}, {2.5, 0, 6}},
        // Row 0, column 1 (value 4) feeds y into x; the bottom row is ignored.
        {{1, 0, 0, 5, 2, 1, 0, 5, 0, 0, 1, 5, 0, 0, 0, 5}, {1, 1, 1}, {3, 1, 1}},
    };
    for (const Case& c : cases) {
        const Vec3 q = transformPoint(c.point, c.m);
        EXPECT_EQ(q.x, c.expected.x);
        EXPECT_EQ(q.y, c.expected.y);
        EXPECT_EQ(q.z, c.expected.z);
    }
}

}  // namespace
