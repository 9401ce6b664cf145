// Prints digests of every bit the engine produces: the plug-in's story under
// several scripts, frame by frame, and the forces and inverses on many random
// inputs. Built from two versions of the code, or with two compilers, equal
// output shows that every result bit is as it was.
//
//   zorbel_digest [--frames]
//
// --frames also prints, before each story's line, the story's digest after
// every frame, so that where two builds differ the first differing line names
// the story and the frame. With the OpenGL stand-in preloaded
// (LD_PRELOAD=stub_gl.so: it answers what the plug-in reads back as a real
// context does) no context is made, so no OpenGL implementation runs: that is
// how the digests run under an emulator for another architecture.

#include <dlfcn.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_host.h"
#include "fnv1a.h"
#include "math/arc_cosine.h"
#include "math/mat3.h"
#include "math/mat4.h"
#include "numbers.h"
#include "particles/angle_force.h"
#include "particles/gravity_force.h"
#include "particles/link_force.h"
#include "particles/particle_system.h"
#include "scene/build_scene.h"
#include "scene/scene_renderer.h"
#include "story.h"

namespace {

struct Digest : Fnv1a {
    using Fnv1a::add;
    // Every NaN counts as one value: which NaN's sign and payload survive
    // depends on the order in which the compiler puts the operands of a
    // commutative operation, not on the code.
    void add(double d) {
        add(std::isnan(d) ? std::uint64_t{0x7ff8000000000000ULL} : std::bit_cast<std::uint64_t>(d));
    }
    void add(float f) { add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(f))); }
    void add(const Vec3& v) {
        add(v.x);
        add(v.y);
        add(v.z);
    }
    void add(const Particle& p) {
        add(p.position);
        add(p.velocity);
        add(p.force);
        add(static_cast<std::uint64_t>(p.linked));
    }
};

// A corner's angle as the angle rule measures it, from what every version of
// the engine has, so that the tool builds against older ones too.
double measuredAngle(const Vec3& e1, const Vec3& e2) {
    return foldAngle(arcCosine(std::clamp(dot(e1, e2) / (e2.length() * e1.length()), -1.0, 1.0)));
}

struct Script {
    const char* name;
    double stylised;    // control 15 at the start
    int switchEvery;    // frames between flips of control 15; 0: never
    double wallRotate;  // control 10
    double wallX;       // control 7
    double bounce;      // control 19
    double backInterval;
    bool irregularClock;
};

void playScript(const Script& s, bool everyFrame) {
    startStory(Rigidity::On);
    BenchHost::set(ControlId::StylisedMode, s.stylised);
    BenchHost::set(ControlId::WallRotate, s.wallRotate);
    BenchHost::set(ControlId::WallX, s.wallX);
    BenchHost::set(ControlId::Bounce, s.bounce);
    BenchHost::set(ControlId::BackInterval, s.backInterval);
    Digest digest;
    double t = 0.0;
    const double irregular[] = {1.0 / 32, 0.05, 0.00005, 0.2, 1.0 / 64, -0.1, 0.07, 0.0};
    for (int f = 0; f <= 240; ++f) {
        if (s.switchEvery > 0 && f > 0 && f % s.switchEvery == 0) {
            BenchHost::set(
                ControlId::StylisedMode,
                BenchHost::controls[static_cast<int>(ControlId::StylisedMode)] == 0.0 ? 1.0 : 0.0);
        }
        redrawAt(t);
        // Through the snapshot, which knows where the plug-in keeps its state:
        // this source is also built against other revisions.
        const PluginSnapshot state = takeSnapshot();
        for (const Particle& p : state.particles) {
            digest.add(p);
        }
        for (float m : state.ballMatrix) {
            digest.add(m);
        }
        for (float m : state.wallMatrix) {
            digest.add(m);
        }
        if (everyFrame) {
            std::printf("story %s, frame %d: %016llx\n", s.name, f,
                        static_cast<unsigned long long>(digest.value));
        }
        t += s.irregularClock ? irregular[f % 8] : kFrameStep;
    }
    std::printf("story %-28s %016llx\n", s.name, static_cast<unsigned long long>(digest.value));
}

void randomAngleForces() {
    Numbers random{{11}};
    Digest digest;
    int inside = 0;
    for (int n = 0; n < 200000; ++n) {
        ParticleSystem system(0.0);
        for (int i = 0; i < 3; ++i) {
            const Vec3 p =
                n % 97 == 0 && i == 2 ? system.particles[0]->position : random.vector(2.0);
            const Vec3 v = random.vector(1.0);
            system.addParticle(p, v, 1.0, 0, 0.0, 0.1);
            system.particles[i]->force = random.vector(0.5);
        }
        if (n % 89 == 0) {  // a straight corner
            system.particles[2]->position =
                system.particles[0]->position * 2.0 - system.particles[1]->position;
        }
        // Rest angles near the measured ones, so that corners fall inside,
        // outside and on the bounds of their dead zones.
        const double tolerance = n % 3 == 0 ? 0.001 : (n % 3 == 1 ? 0.01 : 0.0);
        Vec3 rest;
        for (int i = 0; i < 3; ++i) {
            const Vec3& a = system.particles[i]->position;
            const Vec3& b = system.particles[(i + 1) % 3]->position;
            const Vec3& c = system.particles[(i + 2) % 3]->position;
            const Vec3 e1 = b - a;
            const Vec3 e2 = c - a;
            const double theta = measuredAngle(e1, e2);
            const int kind = static_cast<int>(random.next() % 6);
            rest[i] = kind == 0   ? theta - tolerance
                      : kind == 1 ? theta + tolerance
                      : kind == 2 ? random.uniform(0.0, 3.2)
                                  : theta + random.uniform(-2.0, 2.0) * tolerance;
            if (kind >= 3 && std::fabs(rest[i] - theta) <= tolerance) {
                ++inside;
            }
        }
        const double damping = random.uniform(0.0, 0.5);
        const double stiffness = random.uniform(0.0, 1.0);
        AngleForce angle(system, damping, stiffness, rest, tolerance);
        for (Particle* p : system.particles) {
            angle.addParticle(*p);
        }
        angle.apply();
        if (n % 5 == 0) {  // a second apply with changed rest angles
            angle.restAngles = Vec3(rest.z, rest.x, rest.y);
            angle.apply();
        }
        for (const Particle* p : system.particles) {
            digest.add(*p);
        }
    }
    std::printf("angle forces (%d corners near rest) %016llx\n", inside,
                static_cast<unsigned long long>(digest.value));
}

void randomLinkForces() {
    Numbers random{{12}};
    Digest digest;
    for (int n = 0; n < 100000; ++n) {
        ParticleSystem system(0.0);
        const Vec3 p0 = random.vector(1.0);
        const Vec3 v0 = random.vector(2.0);
        system.addParticle(p0, v0, 1.0, 0, 0.0, 0.1);
        const int kind = static_cast<int>(random.next() % 4);
        const Vec3 offset =
            kind == 0 ? Vec3{1.0005, 0.0, 0.0} : random.vector(kind == 1 ? 0.4 : 1.0);
        const Vec3 v1 = random.vector(2.0);
        system.addParticle(p0 + (kind == 3 && n % 7 == 0 ? Vec3{} : offset), v1, 1.0, 0, 0.0, 0.1);
        LinkForce link(system, 0.25, 0.6, 1.0, 0.5, 0.001);
        link.addParticle(*system.particles[0]);
        link.addParticle(*system.particles[1]);
        link.addPair(0, 1);
        link.addPair(1, 0);
        link.apply();
        for (const Particle* p : system.particles) {
            digest.add(*p);
        }
    }
    std::printf("link forces %016llx\n", static_cast<unsigned long long>(digest.value));
}

// Whole force passes, as a system runs them: many links and angle forces in
// one force list, in runs broken by other forces and by disabled ones, over a
// few steps (one of length 0, which measures the same angles again).
// The random sets below draw every number in a statement of its own: the
// order in which a compiler evaluates function arguments is its own choice.
constexpr int kRandomParticles = 14;

int pickParticle(Numbers& random) {
    return static_cast<int>(random.next() % kRandomParticles);
}

// In every seventh system every fifth particle sits on the one before it.
void addRandomParticles(ParticleSystem& system, Numbers& random, int n) {
    for (int i = 0; i < kRandomParticles; ++i) {
        const Vec3 p = i > 0 && n % 7 == 0 && i % 5 == 0 ? system.particles[i - 1]->position
                                                         : random.vector(1.2);
        const Vec3 v = random.vector(1.0);
        const double mass = random.uniform(0.5, 2.0);
        system.addParticle(p, v, mass, 0, 0.0, 0.1);
    }
}

std::unique_ptr<Force> randomLink(ParticleSystem& system, Numbers& random) {
    const double damping = random.uniform(0.0, 0.5);
    const double stiffness = random.uniform(0.0, 1.0);
    const double restLength = random.uniform(0.5, 1.5);
    auto link = std::make_unique<LinkForce>(system, damping, stiffness, restLength, 0.5, 0.001);
    const int particles = 2 + static_cast<int>(random.next() % 3);
    for (int i = 0; i < particles; ++i) {
        link->addParticle(*system.particles[pickParticle(random)]);
    }
    const int pairs = 1 + static_cast<int>(random.next() % 3);
    for (int i = 0; i < pairs; ++i) {
        const int first = static_cast<int>(random.next() % particles);
        const int second = static_cast<int>(random.next() % particles);
        link->addPair(first, second);
    }
    return link;
}

// Rest angles near the triangle's own, so that corners fall on both sides of
// their dead zones.
std::unique_ptr<Force> randomAngle(ParticleSystem& system, Numbers& random) {
    int corners[3];
    for (int& corner : corners) {
        corner = pickParticle(random);
    }
    Vec3 rest;
    for (int i = 0; i < 3; ++i) {
        const Vec3& a = system.particles[corners[i]]->position;
        const Vec3& b = system.particles[corners[(i + 1) % 3]]->position;
        const Vec3& c = system.particles[corners[(i + 2) % 3]]->position;
        const Vec3 e1 = b - a;
        const Vec3 e2 = c - a;
        const double offset = random.uniform(-0.02, 0.02);
        rest[i] = measuredAngle(e1, e2) + offset;
    }
    const double damping = random.uniform(0.0, 0.5);
    const double stiffness = random.uniform(0.0, 1.0);
    auto angle = std::make_unique<AngleForce>(system, damping, stiffness, rest, 0.01);
    for (int corner : corners) {
        angle->addParticle(*system.particles[corner]);
    }
    return angle;
}

// Four links, five angle forces and one gravity force in ten, one in
// thirteen disabled.
std::unique_ptr<Force> randomForce(ParticleSystem& system, Numbers& random) {
    const auto kind = random.next() % 10;
    std::unique_ptr<Force> force;
    if (kind < 4) {
        force = randomLink(system, random);
    } else if (kind < 9) {
        force = randomAngle(system, random);
    } else {
        force = std::make_unique<GravityForce>(system);
        force->addParticle(*system.particles[pickParticle(random)]);
    }
    if (random.next() % 13 == 0) {
        force->enabled = false;
    }
    return force;
}

void randomForcePasses() {
    Numbers random{{14}};
    Digest digest;
    for (int n = 0; n < 3000; ++n) {
        ParticleSystem system(0.0);
        addRandomParticles(system, random, n);
        std::vector<std::unique_ptr<Force>> forces;
        const int count = 20 + static_cast<int>(random.next() % 90);
        for (int f = 0; f < count; ++f) {
            forces.push_back(randomForce(system, random));
            system.addForce(*forces.back());
        }
        const double steps[] = {0.01, 0.0, 0.02};
        for (double h : steps) {
            system.timeStep = h;
            system.eulerStep();
            for (const Particle* p : system.particles) {
                digest.add(*p);
            }
        }
    }
    std::printf("force passes %016llx\n", static_cast<unsigned long long>(digest.value));
}

template <typename Matrix, int N>
void randomInverses(const char* name) {
    Numbers random{{13}};
    Digest digest;
    int singular = 0;
    for (int n = 0; n < 200000; ++n) {
        Matrix m;
        for (int i = 0; i < N; ++i) {
            for (int j = 0; j < N; ++j) {
                const int kind = static_cast<int>(random.next() % 5);
                m.row[i][j] = kind == 0 ? 0.0 : (kind == 1 ? -0.0 : random.uniform(-3.0, 3.0));
            }
        }
        if (n % 50 == 0) {
            m.row[1] = m.row[0];
        }
        try {
            const Matrix inverse = m.inverse();
            for (int i = 0; i < N; ++i) {
                for (int j = 0; j < N; ++j) {
                    digest.add(inverse.row[i][j]);
                }
            }
        } catch (const SingularMatrix&) {
            ++singular;
            digest.add(std::uint64_t{1});
        }
    }
    std::printf("%s inverses (%d singular) %016llx\n", name, singular,
                static_cast<unsigned long long>(digest.value));
}

// Preloaded (stub_gl.so), or linked in as in the WebAssembly build, which
// has no dynamic linking to ask.
bool openGlStandInLoaded() {
#if defined(__EMSCRIPTEN__)
    return true;
#else
    return dlsym(RTLD_DEFAULT, "zorbelStubGl") != nullptr;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    const bool everyFrame = argc == 2 && std::strcmp(argv[1], "--frames") == 0;
    if (argc > 1 && !everyFrame) {
        std::fprintf(stderr, "usage: zorbel_digest [--frames]\n");
        return 2;
    }
    if (!openGlStandInLoaded()) {
        glContext().makeCurrent();
    }
    const Script scripts[] = {
        {"rigidity on", 0.0, 0, 0.0, 3.0, 0.5, 0.5, false},
        {"rigidity off", 1.0, 0, 0.0, 3.0, 0.5, 0.5, false},
        {"switched every 7", 0.0, 7, 0.0, 3.0, 0.5, 0.5, false},
        {"turned wall, bounce 0.9", 0.0, 0, 30.0, 3.0, 0.9, 0.3, false},
        {"stylised, wall at x 0", 1.0, 0, 0.0, 0.0, 0.5, 0.5, false},
        {"irregular clock", 0.0, 11, 0.0, 3.0, 0.5, 0.5, true},
    };
    for (const Script& s : scripts) {
        playScript(s, everyFrame);
    }
    randomAngleForces();
    randomLinkForces();
    randomForcePasses();
    randomInverses<Mat4, 4>("Mat4");
    randomInverses<Mat3, 3>("Mat3");
    return 0;
}
