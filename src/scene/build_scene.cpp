/*
 * Builds the ball as a particle system with its links and a gravity force. The forces are
 * allocated first; then particles are added in the order of restPositions, because links and the
 * controller find them by index. A link is registered once both its ends exist, and gravity comes
 * last. The scene receives the system only when everything is in place.
 */
#include "scene/build_scene.h"

#include <memory>

#include "particles/gravity_force.h"
#include "particles/link_force.h"
#include "scene/body_tables.h"
#include "scene/scene_state.h"

namespace {

void addBallParticle(ParticleSystem& system, const Vec3& position, double radius) {
    system.addParticle(position, Vec3{}, 1.0, -1, 0.0, radius);
}

void joinAndRegister(ParticleSystem& system, LinkForce& link, int first, int second) {
    link.addParticle(*system.particles[first]);
    link.addParticle(*system.particles[second]);
    // The pair indexes the link's own two-entry list, not the system's particles.
    link.addPair(0, 1);
    system.addForce(link);
}

}  // namespace

void buildScene(SceneState& scene) {
    // Owned here until the scene is complete: a construction cut short by a
    // failed allocation frees what it made and leaves no scene, so frames stay
    // off and a later init builds it again.
    auto system = std::make_unique<ParticleSystem>(0.0);
    // Locals are destroyed in reverse order, so on a failure the forces go before the system they
    // were built on.
    auto gravity = std::make_unique<GravityForce>(*system);

    std::unique_ptr<LinkForce> links[kLinkCount];
    for (int i = 0; i < kLinkPairCount; ++i) {
        links[i] = std::make_unique<LinkForce>(*system, kBodyLinkDamping, kLinkStiffness,
                                               kLinkRestLength, kLinkMinLength, kLinkTolerance);
    }
    for (int k = 0; k < kAnchorCount; ++k) {
        for (int j = 0; j < kLinksPerAnchor; ++j) {
            // The first two entries of an anchor group are the far ones and get the longer rest
            // length.
            const double restLength = j < 2 ? kFarAnchorRestLength : kLinkRestLength;
            // Anchor links follow the 42 pair links: k = 2, j = 1 gives slot 42 + 4 * 2 + 1 = 51.
            links[kLinkPairCount + kLinksPerAnchor * k + j] =
                std::make_unique<LinkForce>(*system, kAnchorLinkDamping, kLinkStiffness, restLength,
                                            kLinkMinLength, kLinkTolerance);
        }
    }

    for (int i = 0; i < kBodyParticleCount; ++i) {
        addBallParticle(*system, restPositions[i], kBodyRadius);
    }
    for (int i = 0; i < kLinkPairCount; ++i) {
        joinAndRegister(*system, *links[i], linkPairs[i].first, linkPairs[i].second);
    }
    for (int k = 0; k < kAnchorCount; ++k) {
        const int anchor = kFirstAnchor + k;
        addBallParticle(*system, restPositions[anchor], kSmallRadius);
        for (int j = 0; j < kLinksPerAnchor; ++j) {
            joinAndRegister(*system, *links[kLinkPairCount + kLinksPerAnchor * k + j],
                            anchorGroups[k][j], anchor);
        }
    }
    addBallParticle(*system, Vec3{}, kSmallRadius);

    for (int i = 0; i < kParticleCount; ++i) {
        gravity->addParticle(*system->particles[i]);
    }
    system->addForce(*gravity);
    // The 66 links hold positions 0 to 65, so gravity sits at 66; another force registered before
    // it would be the one switched off.
    system->forces[kGravityForceIndex]->enabled = false;

    // Complete: from here on everything lives until the library is unloaded.
    gravity.release();
    for (std::unique_ptr<LinkForce>& link : links) {
        link.release();
    }
    scene.sceneSystem = system.release();
}
