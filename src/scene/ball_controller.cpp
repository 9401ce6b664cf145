#include "scene/ball_controller.h"

#include <cmath>

#include "scene/rigidity_switch.h"
#include "scene/scene_state.h"
#include "scene/wall_contact.h"

namespace {

// Base particle k of the lower cap (the -y anchor's group).
constexpr const int (&kBaseParticles)[kBaseParticleCount] = anchorGroups[0];

Particle& particle(ParticleSystem& system, int i) {
    return *system.particles[i];
}

// Read anew at every use: the host may change it between any two reads.
bool stylisedMode(const HostState& host) {
    return readControl(host, ControlId::StylisedMode) != 0.0;
}

double now(const HostState& host) {
    return host.hostCallbacks.getTime();
}

void recordHit(BallControllerState& s, const HostState& host) {
    s.hit = true;
    if (s.hitTime == 0.0) {
        s.hitTime = now(host);
    }
}

void recordBase(BallControllerState& s, const ParticleSystem& system) {
    for (int k = 0; k < kBaseParticleCount; ++k) {
        s.basePositions[k] = system.particles[kBaseParticles[k]]->position;
    }
    s.captured = true;
}

// Pins the lower cap, lowers every particle by d from its reference height
// down to the floor, and shears the particles whose height lies in the band
// (prevDepth, d] that the press swept since its previous run.
void press(BallControllerState& s, ParticleSystem& system, double d) {
    for (int k = 0; k < kBaseParticleCount; ++k) {
        particle(system, kBaseParticles[k]).position = s.basePositions[k];
    }
    for (int i = 0; i < kParticleCount; ++i) {
        Particle& p = particle(system, i);
        const double y = p.position.y;
        if (s.prevDepth < y && y <= d) {
            p.position.x = s.targetPositions[i].x + kShearFactor * y;
        }
        const double lowered = s.targetPositions[i].y - d;
        p.position.y = lowered > kPressFloor ? lowered : kPressFloor;
        p.velocity = Vec3{};
    }
    s.prevDepth = d;
}

void watchBlock(BallControllerState& s, ParticleSystem& system, const HostState& host,
                double blockX) {
    // How far the block's leading edge has passed the cap, measured so that it
    // first turns positive after the block's fourth advance.
    const double d = ((blockX + blockSize) - s.basePositions[0].x) + kAnchorDistance;
    if (!s.hit && d > 0.0) {
        recordHit(s, host);
    }
    if (!s.blockArrived && d > 0.0) {
        const Vec3 c = s.basePositions[0] - restPositions[kBaseParticles[0]];
        for (int i = 0; i < kParticleCount; ++i) {
            s.targetPositions[i] = restPositions[i] + c;
        }
        s.blockArrived = true;
    }
    if (s.hit && d > 0.0) {
        press(s, system, d);
    }
}

// Targets: the rest shape mirrored across the ball's y-z plane, moved by the
// offset and by the centre particle.
void startAnticipation(BallControllerState& s, ParticleSystem& system, const HostState& host) {
    s.anticipating = true;
    s.frameCount = 0;
    s.targetFrames = readControl(host, ControlId::BackInterval) / system.timeStep;
    const Vec3 offset = s.blockArrived ? kPressAnticipationOffset
                                       : Vec3(0.0, 0.0, readControl(host, ControlId::BackPosition));
    for (int i = 0; i < kParticleCount; ++i) {
        Particle& p = particle(system, i);
        p.velocity = Vec3{};
        const Vec3& r = restPositions[i];
        s.targetPositions[i] =
            (Vec3(-r.x, r.y, r.z) + offset) + particle(system, kCentreParticle).position;
        s.stepOffsets[i] = (s.targetPositions[i] - p.position) / s.targetFrames;
    }
}

// The step offsets use the untruncated length, the end test the truncated
// count. A move shorter than one run (a back interval below the step length,
// zero, negative or not finite) would never meet its end test and leave the
// ball drifting for good: it ends on its starting run instead.
void advanceAnticipation(BallControllerState& s, ParticleSystem& system) {
    ++s.frameCount;
    const double runs = std::trunc(s.targetFrames);
    const bool ends = !std::isfinite(s.targetFrames) || runs < 1.0 || s.frameCount == runs;
    for (int i = 0; i < kParticleCount; ++i) {
        Particle& p = particle(system, i);
        if (ends) {
            p.position = s.targetPositions[i];
            p.velocity = Vec3{};
        } else {
            p.position += s.stepOffsets[i];
        }
    }
    if (ends) {
        s.hit = false;
        s.anticipating = false;
        s.finished = true;
    }
}

void runAnticipation(BallControllerState& s, ParticleSystem& system, const HostState& host) {
    if (!s.anticipating && s.hit) {
        const double e = now(host) - s.hitTime;
        if (readControl(host, ControlId::BackTime) < e) {
            startAnticipation(s, system, host);
        }
    }
    if (s.anticipating) {
        advanceAnticipation(s, system);
    }
}

// A particle inside the wall box bounces off it in z, or stops in z in the
// stylised mode, and counts as a hit.
void passWallContacts(SceneState& scene, const HostState& host) {
    BallControllerState& s = scene.ballController;
    const CapturedFrames& frames = scene.lastDrawn;
    for (int i = 0; i < kParticleCount; ++i) {
        Particle& p = particle(*scene.sceneSystem, i);
        const Vec3 world = transformPoint(p.position, frames.ballMatrix);
        if (!insideWallBox(host, frames.wallMatrix, scene.keptWallInverse, world)) {
            continue;
        }
        if (stylisedMode(host)) {
            if (!s.anticipating) {
                p.velocity.z = 0.0;
            }
        } else if (p.velocity.z > 0.0) {
            p.velocity.z = -readControl(host, ControlId::Bounce) * p.velocity.z;
        }
        recordHit(s, host);
    }
}

}  // namespace

void updateBall(SceneState& scene, const HostState& host) {
    BallControllerState& s = scene.ballController;
    ParticleSystem& system = *scene.sceneSystem;

    // 1. Rigidity follows the stylised mode.
    if (readControl(host, ControlId::StylisedMode) == 0.0) {
        installAngleForces(scene);
    } else {
        removeAngleForces(scene);
    }

    // 2. In the stylised mode a hit holds the ball in x and y.
    if (s.hit && stylisedMode(host)) {
        for (int i = 0; i < kParticleCount; ++i) {
            particle(system, i).velocity.y = 0.0;
            particle(system, i).velocity.x = 0.0;
        }
    }

    // 3. The first run records the lower cap instead of watching the block.
    if (!s.captured) {
        recordBase(s, system);
    } else if (!s.anticipating && !s.finished) {
        // 4. Block watch and press.
        watchBlock(s, system, host, scene.blockX);
    }

    // 5. Anticipation: after a press in either mode, after a wall hit only in
    //    the stylised mode.
    if (stylisedMode(host) || s.blockArrived) {
        runAnticipation(s, system, host);
    }

    // 6. The wall counts until the block arrives.
    if (!s.blockArrived) {
        passWallContacts(scene, host);
    }
}
