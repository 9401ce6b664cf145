#include "particles/link_run.h"

#include <bit>
#include <cstdint>

#include "math/cpu_support.h"
#include "particles/link_run_lanes.h"

namespace {

// What a link does to its two particles, given the link vector d (from B to
// A), the relative velocity w and the length of d: the force F that A loses
// and B gains, and whether it is added at all.
struct LinkEffect {
    Vec3 f;
    bool adds = false;
};

// Worked out in full whether or not the link acts, then chosen, as the lanes
// kernel does: the bits of LinkForce::apply.
inline LinkEffect linkEffect(const LinkForce& link, const Vec3& d, const Vec3& w, double length) {
    // s > 0 pulls the two together, s < 0 pushes them apart.
    const double s =
        (length - link.restLength) * link.stiffness + (dot(w, d) / length) * link.damping;
    const Vec3 pull = s * (d / length);
    // Outside the dead zone (both bounds belong to it).
    const bool acts =
        (length < link.restLength - link.tolerance) | (length > link.restLength + link.tolerance);
    LinkEffect e;
    e.f = Vec3(acts ? pull.x : 0.0, acts ? pull.y : 0.0, acts ? pull.z : 0.0);
    // Below the minimum length only a push acts.
    e.adds = (length >= link.minLength) | (dot(e.f, d) < 0.0);
    return e;
}

bool sameBits(const Vec3& u, double x, double y, double z) {
    return std::bit_cast<std::uint64_t>(u.x) == std::bit_cast<std::uint64_t>(x) &&
           std::bit_cast<std::uint64_t>(u.y) == std::bit_cast<std::uint64_t>(y) &&
           std::bit_cast<std::uint64_t>(u.z) == std::bit_cast<std::uint64_t>(z);
}

// Positions do not change during the force pass, velocities only where a link
// below its minimum length stops an approach. A link that comes after such a
// change in its chunk and sees a different relative velocity than was read
// is worked out again from the current one.
void addInOrder(const LinkChunk& c) {
    bool velocitiesChanged = false;
    for (int k = 0; k < c.size; ++k) {
        Particle& a = *c.a[k];
        Particle& b = *c.b[k];
        a.linked = true;
        b.linked = true;
        const double length = c.length[k];
        if (length == 0.0) {
            continue;
        }
        const Vec3 d(c.dx[k], c.dy[k], c.dz[k]);
        LinkEffect e{{c.fx[k], c.fy[k], c.fz[k]}, c.adds[k] != 0};
        if (velocitiesChanged) {
            const Vec3 w = a.velocity - b.velocity;
            if (!sameBits(w, c.wx[k], c.wy[k], c.wz[k])) {
                e = linkEffect(*c.link[k], d, w, length);
            }
        }
        if (e.adds) {
            a.force -= e.f;
            b.force += e.f;
        }
        if (c.belowMinimum[k] != 0) {
            velocitiesChanged |= stopApproach(a, b, d, length * length);
        }
    }
}

// The velocities are read when the chunk is worked out: as the links of the
// chunks before have left them.
void flush(LinkChunk& c) {
    if (c.size == 0) {
        return;
    }
    for (int k = c.size; k < c.size + 3; ++k) {
        c.link[k] = c.link[c.size - 1];
        c.a[k] = c.a[c.size - 1];
        c.b[k] = c.b[c.size - 1];
    }
    avxKernelsUsable() ? workOutLinkChunkAvx(c) : workOutLinkChunk(c);
    addInOrder(c);
    c.size = 0;
}

}  // namespace

void workOutLinkChunk(LinkChunk& c) {
    workOutLinkLanesOfChunk(c);
}

#if !defined(ZORBEL_AVX_KERNELS)
// Never called: avxKernelsUsable() is false in a build without the AVX form.
void workOutLinkChunkAvx(LinkChunk& c) {
    workOutLinkChunk(c);
}
#endif

int LinkForce::applyRun(Force* const* forces, int count) {
    LinkChunk c;
    int n = 0;
    for (; n < count && forces[n]->runApplier == &applyRun; ++n) {
        if (!forces[n]->enabled) {
            continue;
        }
        const auto& link = static_cast<const LinkForce&>(*forces[n]);
        for (const IndexPair& pair : link.pairs) {
            if (c.size == LinkChunk::kSize) {
                flush(c);
            }
            c.link[c.size] = &link;
            c.a[c.size] = link.particles[pair.first];
            c.b[c.size] = link.particles[pair.second];
            ++c.size;
        }
    }
    flush(c);
    return n;
}
