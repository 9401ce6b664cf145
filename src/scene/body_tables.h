#pragma once

#include <iterator>
#include <type_traits>

#include "math/vec3.h"
#include "particles/index_pair.h"

// The soft ball's fixed geometry, in the ball's own frame.
//
// Particles 0..11 are the corners of an icosahedron, 12 its centre, 13..18
// anchors on the six half-axes, 19 an extra particle at the centre joined to
// nothing.

constexpr int kSurfaceParticleCount = 12;
constexpr int kCentreParticle = kSurfaceParticleCount;
constexpr int kBodyParticleCount = kSurfaceParticleCount + 1;  // surface and centre
constexpr int kFirstAnchor = kBodyParticleCount;
constexpr int kFaceCount = 20;
// Each edge of the icosahedron bounds two of its three-edged faces.
constexpr int kSurfaceEdgeCount = kFaceCount * 3 / 2;

// The icosahedron's coordinates as the twelve-decimal values the ball is
// built from (not full-precision); anchors lie twice as far out.
constexpr double kIcoShort = 0.525731112119;
constexpr double kIcoLong = 0.850650808352;
constexpr double kAnchorDistance = 1.701301616704;
static_assert(kAnchorDistance == 2.0 * kIcoLong);

inline constexpr Vec3 restPositions[] = {
    {-kIcoShort, 0, kIcoLong},
    {kIcoShort, 0, kIcoLong},
    {-kIcoShort, 0, -kIcoLong},
    {kIcoShort, 0, -kIcoLong},
    {0, kIcoLong, kIcoShort},
    {0, kIcoLong, -kIcoShort},
    {0, -kIcoLong, kIcoShort},
    {0, -kIcoLong, -kIcoShort},
    {kIcoLong, kIcoShort, 0},
    {-kIcoLong, kIcoShort, 0},
    {kIcoLong, -kIcoShort, 0},
    {-kIcoLong, -kIcoShort, 0},
    {0, 0, 0},
    {0, -kAnchorDistance, 0},
    {0, kAnchorDistance, 0},
    {-kAnchorDistance, 0, 0},
    {kAnchorDistance, 0, 0},
    {0, 0, -kAnchorDistance},
    {0, 0, kAnchorDistance},
    {0, 0, 0},
};
constexpr int kParticleCount = static_cast<int>(std::size(restPositions));

// Rows 0..19: the faces, wound so that (p0 - p1) x (p1 - p2) points to the
// centre at rest. Rows 20..49: the centre with the two ends of each surface
// edge, row 20 + i built from linkPairs row i.
inline constexpr int triangles[][3] = {
    {0, 4, 1},   {0, 9, 4},   {9, 5, 4},   {4, 5, 8},   {4, 8, 1},   {8, 10, 1},  {8, 3, 10},
    {5, 3, 8},   {5, 2, 3},   {2, 7, 3},   {7, 10, 3},  {7, 6, 10},  {7, 11, 6},  {11, 0, 6},
    {0, 1, 6},   {6, 1, 10},  {9, 0, 11},  {9, 11, 2},  {9, 2, 5},   {7, 2, 11},  {12, 0, 4},
    {12, 4, 1},  {12, 0, 1},  {12, 0, 9},  {12, 9, 4},  {12, 9, 5},  {12, 5, 4},  {12, 5, 8},
    {12, 4, 8},  {12, 8, 1},  {12, 8, 10}, {12, 10, 1}, {12, 8, 3},  {12, 3, 10}, {12, 5, 3},
    {12, 5, 2},  {12, 2, 3},  {12, 2, 7},  {12, 7, 3},  {12, 7, 10}, {12, 7, 6},  {12, 6, 10},
    {12, 7, 11}, {12, 11, 6}, {12, 11, 0}, {12, 0, 6},  {12, 1, 6},  {12, 9, 11}, {12, 11, 2},
    {12, 9, 2},
};
constexpr int kTriangleCount = static_cast<int>(std::size(triangles));
static_assert(kTriangleCount == kFaceCount + kSurfaceEdgeCount);

// Rows 0..29: the icosahedron's edges; rows 30..41: spokes from the centre.
inline constexpr IndexPair linkPairs[] = {
    {0, 4},  {4, 1},  {0, 1},  {0, 9},  {9, 4},   {9, 5},   {5, 4},  {5, 8},  {4, 8},
    {8, 1},  {8, 10}, {10, 1}, {8, 3},  {3, 10},  {5, 3},   {5, 2},  {2, 3},  {2, 7},
    {7, 3},  {7, 10}, {7, 6},  {6, 10}, {7, 11},  {11, 6},  {11, 0}, {0, 6},  {1, 6},
    {9, 11}, {11, 2}, {9, 2},  {12, 0}, {12, 1},  {12, 2},  {12, 3}, {12, 4}, {12, 5},
    {12, 6}, {12, 7}, {12, 8}, {12, 9}, {12, 10}, {12, 11},
};
constexpr int kLinkPairCount = static_cast<int>(std::size(linkPairs));
static_assert(kLinkPairCount == kSurfaceEdgeCount + kSurfaceParticleCount);

// For anchor k (particle 13 + k): the four surface particles joined to it,
// the two far ones first. Group 0 (the -y anchor) is the ball's lower cap.
inline constexpr int anchorGroups[][4] = {
    {10, 11, 6, 7}, {9, 8, 4, 5}, {0, 2, 9, 11}, {1, 3, 8, 10}, {5, 7, 2, 3}, {4, 6, 0, 1},
};
constexpr int kAnchorCount = static_cast<int>(std::size(anchorGroups));
constexpr int kLinksPerAnchor = static_cast<int>(std::extent_v<decltype(anchorGroups), 1>);
// After the anchors comes one extra particle, joined to nothing.
static_assert(kParticleCount == kFirstAnchor + kAnchorCount + 1);

// The ball's links: one per row of linkPairs, then the anchors' groups.
constexpr int kLinkCount = kLinkPairCount + kAnchorCount * kLinksPerAnchor;

// The sliding block: where its frame starts in x, how far it moves on with
// each frame drawn, and its length along x.
constexpr double kBlockStartX = -7.0;
constexpr double blockStep = 1.0;
constexpr double blockSize = 3.0;
