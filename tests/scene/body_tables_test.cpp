// The ball's constant geometry: that the tables describe one consistent
// icosahedron with its centre and anchors.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "scene/body_tables.h"

namespace {

using Edge = std::pair<int, int>;

Edge edgeOf(int a, int b) {
    return {std::min(a, b), std::max(a, b)};
}

double distance(int a, int b) {
    return (restPositions[a] - restPositions[b]).length();
}

TEST(BodyTables, TablesReferOnlyToTheBodyParticles) {
    auto body = [](int i) { return i >= 0 && i <= 12; };
    for (const auto& t : triangles) {
        for (int i : t) {
            EXPECT_TRUE(body(i)) << i;
        }
    }
    for (const IndexPair& p : linkPairs) {
        EXPECT_TRUE(body(p.first)) << p.first;
        EXPECT_TRUE(body(p.second)) << p.second;
    }
    for (const auto& g : anchorGroups) {
        for (int i : g) {
            EXPECT_TRUE(i >= 0 && i < 12) << i;
        }
    }
}

TEST(BodyTables, RestPositionsFormTheBall) {
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(restPositions[i].length(), 1.0, 1e-12) << i;
    }
    for (int i : {12, 19}) {
        EXPECT_EQ(restPositions[i].x, 0.0);
        EXPECT_EQ(restPositions[i].y, 0.0);
        EXPECT_EQ(restPositions[i].z, 0.0);
    }
    // Anchors 13..18 on -y, +y, -x, +x, -z, +z, twice the long coordinate out.
    const Vec3 axes[6] = {{0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
    for (int k = 0; k < 6; ++k) {
        const Vec3 expected = 1.701301616704 * axes[k];
        const Vec3& actual = restPositions[13 + k];
        EXPECT_EQ(actual.x, expected.x) << k;
        EXPECT_EQ(actual.y, expected.y) << k;
        EXPECT_EQ(actual.z, expected.z) << k;
    }
}

// Every edge is a link (rows 0..29), bounds exactly two faces and makes
// exactly one centre triangle (row 20 + its link row); rows 30..41 are the
// spokes to the 12 corners.
TEST(BodyTables, EdgesFacesLinksAndCentreTrianglesAgree) {
    std::map<Edge, int> faceCount;
    for (int t = 0; t < kFaceCount; ++t) {
        for (int c = 0; c < 3; ++c) {
            ++faceCount[edgeOf(triangles[t][c], triangles[t][(c + 1) % 3])];
        }
    }
    ASSERT_EQ(faceCount.size(), 30u);

    std::set<Edge> linked;
    for (int i = 0; i < 30; ++i) {
        const Edge e = edgeOf(linkPairs[i].first, linkPairs[i].second);
        EXPECT_TRUE(linked.insert(e).second) << "edge row " << i << " repeated";
        EXPECT_EQ(faceCount[e], 2) << "edge row " << i;
        EXPECT_NEAR(distance(e.first, e.second), 1.051462224238, 1e-12) << "edge row " << i;

        EXPECT_EQ(triangles[20 + i][0], 12) << i;
        EXPECT_EQ(triangles[20 + i][1], linkPairs[i].first) << i;
        EXPECT_EQ(triangles[20 + i][2], linkPairs[i].second) << i;
    }
    EXPECT_EQ(linked.size(), 30u);
    for (int i = 30; i < kLinkPairCount; ++i) {
        EXPECT_EQ(linkPairs[i].first, 12) << i;
        EXPECT_EQ(linkPairs[i].second, i - 30) << i;
    }
    // Order matters to the forces built from the tables.
    EXPECT_EQ(linkPairs[9].first, 8);
    EXPECT_EQ(linkPairs[9].second, 1);
    EXPECT_EQ(triangles[19][0], 7);
    EXPECT_EQ(triangles[19][1], 2);
    EXPECT_EQ(triangles[19][2], 11);
}

// (p0 - p1) x (p1 - p2) of every face points toward the centre.
TEST(BodyTables, FacesAreWoundInward) {
    for (int t = 0; t < kFaceCount; ++t) {
        const Vec3& p0 = restPositions[triangles[t][0]];
        const Vec3& p1 = restPositions[triangles[t][1]];
        const Vec3& p2 = restPositions[triangles[t][2]];
        const Vec3 e1 = p0 - p1;
        const Vec3 e2 = p1 - p2;
        const Vec3 n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z,
                     e1.x * e2.y - e1.y * e2.x);
        EXPECT_LT(dot(n, p0 + p1 + p2), 0.0) << "face " << t;
    }
}

// Each anchor is joined to the four corners nearest its half-axis: the first
// two 1.4510592 away, the last two 1 away.
TEST(BodyTables, AnchorGroupsAreTheNearestCorners) {
    for (int k = 0; k < kAnchorCount; ++k) {
        const int anchor = 13 + k;
        std::set<int> group(std::begin(anchorGroups[k]), std::end(anchorGroups[k]));
        ASSERT_EQ(group.size(), 4u) << k;
        for (int j = 0; j < 4; ++j) {
            const double d = distance(anchorGroups[k][j], anchor);
            EXPECT_NEAR(d, j < 2 ? 1.4510592 : 1.0, j < 2 ? 5e-8 : 1e-12) << k << " " << j;
        }
        for (int i = 0; i < 12; ++i) {
            if (group.count(i) == 0) {
                EXPECT_GT(distance(i, anchor), 1.4510593) << "corner " << i << " anchor " << k;
            }
        }
    }
    // Group 0 is the lower cap: the four corners below the centre.
    int below = 0;
    for (int i = 0; i < 12; ++i) {
        below += restPositions[i].y < 0.0 ? 1 : 0;
    }
    EXPECT_EQ(below, 4);
    for (int i : anchorGroups[0]) {
        EXPECT_LT(restPositions[i].y, 0.0) << i;
    }
}

}  // namespace
