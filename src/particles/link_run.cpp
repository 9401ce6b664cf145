#include "particles/link_run.h"

#include <bit>
#include <cstdint>

#include "math/cpu_support.h"
#include "particles/link_run_lanes.h"

namespace {

bool sameBits(const Vec3& u, double x, double y, double z) {
    return std::bit_cast<std::uint64_t>(u.x) == std::bit_cast<std::uint64_t>(x) &&
           std::bit_cast<std::uint64_t>(u.y) == std::bit_cast<std::uint64_t>(y) &&
           std::bit_cast<std::uint64_t>(u.z) == std::bit_cast<std::uint64_t>(z);
}

// Positions do not change during the force pass, velocities only where a link
// below its minimum length stops an approach. A link that comes after such a
// change in its chunk and sees another relative velocity than was read is
// worked out again, by the same rule, from the current one.
void addInOrder(const LinkChunk& c) {
    bool velocitiesChanged = false;
    for (int k = 0; k < c.size; ++k) {
        Particle& a = *c.a[k];
        Particle& b = *c.b[k];
        a.linked = true;
        b.linked = true;
        const Vec3 d(c.dx[k], c.dy[k], c.dz[k]);
        LinkEffect<double> effect{
            {c.fx[k], c.fy[k], c.fz[k]}, c.adds[k] != 0, c.stopsApproach[k] != 0, c.length[k]};
        if (velocitiesChanged) {
            const Vec3 w = a.velocity - b.velocity;
            if (!sameBits(w, c.wx[k], c.wy[k], c.wz[k])) {
                effect = linkEffect(constantsOf(*c.link[k]), d, w);
            }
        }
        velocitiesChanged |= applyLinkEffect(a, b, d, effect);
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
