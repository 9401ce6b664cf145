#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "counting_allocator.h"
#include "particles/gravity_force.h"
#include "particles/link_force.h"
#include "particles/particle_system.h"

namespace {

// One allocation the compiler cannot leave out.
void allocateOnce() {
    auto probe = std::make_unique<volatile int>(1);
    *probe = 2;
}

TEST(EulerStep, AllocatesNothing) {
    ParticleSystem s(0.01);
    GravityForce gravity(s);
    LinkForce link(s, 0.25, 0.6, 1.0, 0.5, 0.001);
    for (int i = 0; i < 20; ++i) {
        s.addParticle({0.3 * i, 0, 0}, {0, 0.1 * i, 0}, 1.0, -1, 0.0, 0.9);
        gravity.addParticle(*s.particles[i]);
        link.addParticle(*s.particles[i]);
        if (i > 0) {
            link.addPair(i - 1, i);
        }
    }
    s.addForce(gravity);
    s.addForce(link);

    const std::uint64_t before = allocationCount();
    allocateOnce();
    ASSERT_GT(allocationCount(), before);  // the counter works

    // The step's scratch is part of the system: not even the first step
    // allocates.
    const std::uint64_t sized = allocationCount();
    for (int step = 0; step < 10; ++step) {
        s.eulerStep();
    }
    EXPECT_EQ(allocationCount(), sized);
}

}  // namespace
