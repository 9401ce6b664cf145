// The two builds of the batched kernels, the plain (SSE2) one and the AVX one
// that the runs choose on processors with AVX, give the same bits on the same
// chunk. (force_run_test checks the runs, with whichever build this machine
// uses, against the forces applied one by one.)

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "math/cpu_support.h"
#include "particles/angle_run.h"
#include "particles/link_run.h"
#include "particles/particle_system.h"
#include "support/numbers.h"

namespace {

// Compares raw bytes rather than values, so 0.0 and -0.0 count as different while NaNs with the
// same bits count as equal. Only the first count elements are looked at, so what a kernel leaves
// beyond the chunk's size does not matter; count must not exceed N, which nothing here checks.
template <typename T, std::size_t N>
bool sameBits(const T (&a)[N], const T (&b)[N], int count) {
    return std::memcmp(a, b, sizeof(T) * static_cast<std::size_t>(count)) == 0;
}

class LaneKernels : public testing::Test {
  protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running at all, so no AVX kernel is called on
        // a processor that cannot execute it.
        if (!avxKernelsUsable()) {
            GTEST_SKIP() << "no AVX build of the kernels, or no AVX on this processor";
        }
        Numbers n{5};
        for (int i = 0; i < 24; ++i) {
            system.addParticle(n.vector(1.0), n.vector(1.0), 1.0, 0, 0.0, 0.1);
        }
        system.particles[7]->position = system.particles[6]->position;  // a coincident pair
    }
    // The 24 must match the number of particles SetUp adds. Draws are independent, so a link may
    // get one particle at both ends and a triangle may repeat a corner.
    Particle* particle(Numbers& n) { return system.particles[n.next() % 24]; }

    ParticleSystem system{0.0};
};

TEST_F(LaneKernels, LinkChunksGiveTheSameBits) {
    std::vector<std::unique_ptr<LinkForce>> links;
    Numbers n{11};
    for (int i = 0; i < 200; ++i) {
        links.push_back(std::make_unique<LinkForce>(system, n.uniform(0.0, 0.5),
                                                    n.uniform(0.0, 1.0), n.uniform(0.2, 1.5),
                                                    n.uniform(0.2, 0.8), 0.001));
    }
    // Going through each size covers chunks that end partway through a group of lanes as well as
    // full ones.
    for (int size = 1; size <= LinkChunk::kSize; ++size) {
        auto plain = std::make_unique<LinkChunk>();
        // Three entries past the size get valid pointers too, for kernels that work on whole
        // groups of lanes: a chunk of 5 has entries 0 to 7 filled. The arrays therefore need room
        // for kSize + 3.
        for (int k = 0; k < size + 3; ++k) {
            plain->link[k] = links[n.next() % links.size()].get();
            plain->a[k] = particle(n);
            plain->b[k] = particle(n);
        }
        plain->size = size;
        // Copied before either kernel runs, so both start from the same input; the copied pointers
        // lead to the same links and particles.
        auto avx = std::make_unique<LinkChunk>(*plain);
        workOutLinkChunk(*plain);
        workOutLinkChunkAvx(*avx);
        SCOPED_TRACE(testing::Message() << "chunk of " << size);
        for (const auto member :
             {&LinkChunk::dx, &LinkChunk::dy, &LinkChunk::dz, &LinkChunk::wx, &LinkChunk::wy,
              &LinkChunk::wz, &LinkChunk::length, &LinkChunk::fx, &LinkChunk::fy, &LinkChunk::fz}) {
            EXPECT_TRUE(sameBits((*plain).*member, (*avx).*member, size));
        }
        EXPECT_TRUE(sameBits(plain->adds, avx->adds, size));
        EXPECT_TRUE(sameBits(plain->stopsApproach, avx->stopsApproach, size));
    }
}

TEST_F(LaneKernels, AngleChunksGiveTheSameBits) {
    std::vector<std::unique_ptr<AngleForce>> angles;
    Numbers n{12};
    for (int i = 0; i < 100; ++i) {
        // The three rest angles are drawn separately, up to just past pi, and need not add up to
        // those of a real triangle.
        const Vec3 rest(n.uniform(0.0, 3.2), n.uniform(0.0, 3.2), n.uniform(0.0, 3.2));
        angles.push_back(std::make_unique<AngleForce>(system, n.uniform(0.0, 0.5),
                                                      n.uniform(0.0, 1.0), rest, 0.3));
    }
    // Wide dead zones, so that some corners lie inside them by the cosine.
    const DeadZoneCosines zone{{}, 0.0, {0.2, -0.3, -0.9}, {0.9, 0.6, 0.1}};
    KeptAngles kept;
    for (int size = 1; size <= AngleChunk::kSize; ++size) {
        auto plain = std::make_unique<AngleChunk>();
        for (int t = 0; t < size + 3; ++t) {
            plain->force[t] = angles[n.next() % angles.size()].get();
            plain->deadZone[t] = &zone;
            plain->keptAngles[t] = &kept;
            for (auto& corner : plain->corner) {
                corner[t] = particle(n);
            }
        }
        plain->size = size;
        auto avx = std::make_unique<AngleChunk>(*plain);
        SCOPED_TRACE(testing::Message() << "chunk of " << size);
        EXPECT_EQ(workOutCorners(*plain), workOutCornersAvx(*avx));
        for (int i = 0; i < 3; ++i) {
            for (const auto member :
                 {&AngleChunk::x, &AngleChunk::y, &AngleChunk::z, &AngleChunk::cosine}) {
                EXPECT_TRUE(sameBits(((*plain).*member)[i], ((*avx).*member)[i], size));
            }
            EXPECT_TRUE(sameBits(plain->hasAngle[i], avx->hasAngle[i], size));
            EXPECT_TRUE(sameBits(plain->mayPush[i], avx->mayPush[i], size));
            for (int t = 0; t < size + 3; ++t) {
                // One draw goes to both chunks, replacing the measured angles between the two
                // stages, so the push kernels start from identical angles. These need not fit the
                // corners' positions.
                plain->theta[i][t] = avx->theta[i][t] = n.uniform(0.0, 3.2);
            }
        }
        // Every group of lanes worked out, in both.
        for (int t = 0; t < size; ++t) {
            plain->anyMayPush[t] = avx->anyMayPush[t] = true;
        }
        workOutPushes(*plain);
        workOutPushesAvx(*avx);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(sameBits(plain->pushes[i], avx->pushes[i], size));
            for (int t = 0; t < size; ++t) {
                // Push components are compared only for corners that push; elsewhere the builds
                // may leave different values. The flags were compared just above, so the plain
                // chunk's flag can stand for both.
                if (plain->pushes[i][t] != 0) {
                    for (const auto member : {&AngleChunk::px, &AngleChunk::py, &AngleChunk::pz}) {
                        EXPECT_EQ(std::memcmp(&((*plain).*member)[i][t], &((*avx).*member)[i][t],
                                              sizeof(double)),
                                  0);
                    }
                }
            }
        }
    }
}

}  // namespace
