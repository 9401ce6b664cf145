#include <gtest/gtest.h>

#include <cstdint>

#include "counting_allocator.h"
#include "particles/gravity_force.h"
#include "particles/link_force.h"
#include "particles/particle_system.h"

namespace {

TEST(EulerStep, AllocatesNothingOnceSized) {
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
    s.eulerStep();                         // sizes the scratch arrays
    EXPECT_GT(allocationCount(), before);  // the counter works

    const std::uint64_t sized = allocationCount();
    for (int step = 0; step < 10; ++step) {
        s.eulerStep();
    }
    EXPECT_EQ(allocationCount(), sized);
}

}  // namespace
