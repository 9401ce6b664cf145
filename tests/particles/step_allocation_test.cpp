#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>

#include "particles/gravity_force.h"
#include "particles/link_force.h"
#include "particles/particle_system.h"

// Every allocation of the program is counted, so a test can see whether a
// stretch of code allocated at all.
namespace {
std::size_t allocations = 0;

void* countedAllocation(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
    return countedAllocation(size);
}
void* operator new[](std::size_t size) {
    return countedAllocation(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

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

    const std::size_t before = allocations;
    s.eulerStep();  // sizes the scratch arrays
    EXPECT_GT(allocations, before);

    const std::size_t sized = allocations;
    for (int step = 0; step < 10; ++step) {
        s.eulerStep();
    }
    EXPECT_EQ(allocations, sized);
}

}  // namespace
