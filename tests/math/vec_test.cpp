#include <gtest/gtest.h>

#include "math/mat4.h"
#include "math/vec3.h"

TEST(Vec3, LengthOfThreeFourFive) {
    const Vec3 v(3, 0, 4);
    EXPECT_EQ(v.length(), 5.0);
    const Vec3 n = v.normalized();
    EXPECT_EQ(n.x, 0.6);
    EXPECT_EQ(n.z, 0.8);
}

TEST(Mat4, PermutationInvertsThroughRowExchange) {
    const Mat4 m({0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1});
    const Mat4 inv = m.inverse();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(inv.row[i][j], m.row[i][j]);
}
