// The batched runs of link and angle forces give, bit for bit, what the same
// forces give applied one by one in list order: two identical systems, one
// through ParticleSystem::applyForces, one through each force's apply().

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "particles/angle_force.h"
#include "particles/gravity_force.h"
#include "particles/link_force.h"
#include "particles/particle_system.h"
#include "support/numbers.h"

namespace {

struct Shape {
    int particles = 12;
    int forces = 150;
    double spread = 1.0;  // particles within this of the origin: small spreads give short links
    int linkShare = 4;    // out of 10 forces; angles take the rest but one in ten
};

// A system with many links and angle forces in one list: runs of each kind,
// broken by gravity forces, with disabled forces among them, multi-pair links,
// coincident particles and degenerate triangles.
struct World {
    World(std::uint64_t seed, const Shape& shape) {
        Numbers n{seed};
        for (int i = 0; i < shape.particles; ++i) {
            const Vec3 p = i > 0 && n.below(6) == 0 ? system.particles[i - 1]->position
                                                    : n.vector(shape.spread);
            system.addParticle(p, n.vector(1.0), n.uniform(0.5, 2.0), 0, 0.0, 0.1);
        }
        const auto particle = [&] { return system.particles[n.below(shape.particles)]; };
        for (int f = 0; f < shape.forces; ++f) {
            const int kind = n.below(10);
            if (kind < shape.linkShare) {
                auto link =
                    std::make_unique<LinkForce>(system, n.uniform(0.0, 0.5), n.uniform(0.0, 1.0),
                                                n.uniform(0.5, 1.5), 0.5, 0.001);
                const int particles = 2 + n.below(3);
                for (int i = 0; i < particles; ++i) {
                    link->addParticle(*particle());
                }
                for (int pairs = 1 + n.below(3); pairs > 0; --pairs) {
                    link->addPair(n.below(particles), n.below(particles));
                }
                forces.push_back(std::move(link));
            } else if (kind < 9) {
                Particle* corners[3] = {particle(), particle(), particle()};
                const Vec3 positions[3] = {corners[0]->position, corners[1]->position,
                                           corners[2]->position};
                const Vec3 measured = triangleAngles(positions);
                Vec3 rest;
                for (int i = 0; i < 3; ++i) {
                    rest[i] = measured[i] + n.uniform(-0.02, 0.02);
                }
                auto angle = std::make_unique<AngleForce>(system, n.uniform(0.0, 0.5),
                                                          n.uniform(0.0, 1.0), rest, 0.01);
                for (Particle* p : corners) {
                    angle->addParticle(*p);
                }
                forces.push_back(std::move(angle));
            } else {
                auto gravity = std::make_unique<GravityForce>(system);
                gravity->addParticle(*particle());
                forces.push_back(std::move(gravity));
            }
            forces.back()->enabled = n.below(12) != 0;
            system.addForce(*forces.back());
        }
    }

    void passThroughRuns() {
        system.clearForces();
        system.applyForces();
    }
    void passOneByOne() {
        system.clearForces();
        for (Force* f : system.forces) {
            if (f->enabled) {
                f->apply();
            }
        }
    }

    ParticleSystem system{0.0};
    std::vector<std::unique_ptr<Force>> forces;
};

bool same(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

void expectSameParticles(const World& runs, const World& single) {
    for (int i = 0; i < runs.system.particleCount; ++i) {
        const Particle& a = *runs.system.particles[i];
        const Particle& b = *single.system.particles[i];
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(same(a.position[k], b.position[k])) << "particle " << i;
            ASSERT_TRUE(same(a.velocity[k], b.velocity[k])) << "particle " << i;
            ASSERT_TRUE(same(a.force[k], b.force[k])) << "particle " << i << " component " << k;
        }
        ASSERT_EQ(a.linked, b.linked) << "particle " << i;
    }
}

void expectRunsMatch(const Shape& shape, int seeds) {
    for (int seed = 1; seed <= seeds; ++seed) {
        World runs(seed, shape);
        World single(seed, shape);
        runs.passThroughRuns();
        single.passOneByOne();
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        expectSameParticles(runs, single);
    }
}

TEST(ForceRuns, MixedListsGiveTheResultsOfEachForceInTurn) {
    expectRunsMatch(Shape{}, 300);
}

// Close particles: many links below their minimum length, whose velocity
// corrections change what later links of the same chunk see.
TEST(ForceRuns, CorrectedVelocitiesReachTheLinksAfterThem) {
    expectRunsMatch(Shape{8, 120, 0.3, 8}, 300);
}

// Runs far longer than a chunk, of either kind.
TEST(ForceRuns, LongRunsGiveTheResultsOfEachForceInTurn) {
    expectRunsMatch(Shape{20, 400, 1.0, 10}, 20);
    expectRunsMatch(Shape{20, 400, 1.0, 0}, 20);
}

// The angles a run keeps between passes never change what a pass gives:
// passes over unchanged, changed and restored positions.
TEST(ForceRuns, KeptAnglesGiveTheSameResultsAsMeasuringAgain) {
    for (int seed = 1; seed <= 50; ++seed) {
        World runs(seed, Shape{});
        World single(seed, Shape{});
        const Vec3 moved(0.01, -0.02, 0.005);
        for (int pass = 0; pass < 4; ++pass) {
            if (pass == 2 || pass == 3) {
                const double sign = pass == 2 ? 1.0 : -1.0;
                runs.system.particles[0]->position += sign * moved;
                single.system.particles[0]->position += sign * moved;
            }
            runs.passThroughRuns();
            single.passOneByOne();
            SCOPED_TRACE(testing::Message() << "seed " << seed << " pass " << pass);
            expectSameParticles(runs, single);
        }
    }
}

TEST(ForceRuns, NotANumberStaysWhereItWouldBe) {
    World runs(7, Shape{});
    World single(7, Shape{});
    for (World* w : {&runs, &single}) {
        w->system.particles[3]->position.y = std::numeric_limits<double>::quiet_NaN();
        w->system.particles[5]->velocity.x = std::numeric_limits<double>::infinity();
    }
    runs.passThroughRuns();
    single.passOneByOne();
    expectSameParticles(runs, single);
}

// A triangle that lost corners (removeParticle takes a particle out of every
// force's list) has no angles: neither its run nor apply() pushes anything,
// though the whole triangle did.
TEST(ForceRuns, AngleForceWithoutATriangleAddsNothing) {
    for (int removed = 0; removed < 3; ++removed) {
        for (const bool throughRun : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << "corner " << removed << (throughRun ? " through the run" : " alone"));
            ParticleSystem system{0.0};
            for (int i = 0; i < 4; ++i) {
                system.addParticle(Vec3(i, 0.5 * i * i, 0.25), Vec3(0.1 * i, 0.0, -0.2), 1.0, 0,
                                   0.0, 0.1);
            }
            // Rest angles far from the shape's: the whole triangle pushes.
            AngleForce angle(system, 0.3, 0.7, Vec3(0.2, 0.2, 0.2), 0.001);
            for (int i = 0; i < 3; ++i) {
                angle.addParticle(*system.particles[i]);
            }
            system.addForce(angle);
            system.clearForces();
            system.applyForces();
            ASSERT_NE(system.particles[0]->force.x, 0.0);

            const auto pass = [&] {
                system.clearForces();
                throughRun ? system.applyForces() : angle.apply();
            };
            for (int left = 2; left >= 0; --left) {
                system.removeParticle(left == 2 ? removed : 0);
                ASSERT_EQ(angle.particles.size(), static_cast<std::size_t>(left));
                pass();
                for (const Particle* p : system.particles) {
                    for (int k = 0; k < 3; ++k) {
                        EXPECT_EQ(std::bit_cast<std::uint64_t>(p->force[k]), 0u)
                            << left << " corners left";
                    }
                }
            }
        }
    }
}

}  // namespace
