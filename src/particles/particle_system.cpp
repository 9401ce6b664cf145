#include "particles/particle_system.h"

#include <algorithm>
#include <cstring>

namespace {

// Two neighbouring doubles of the state, written as one: the passes after
// getDerivative read the state two doubles at a time, and a read that spans
// two separate writes waits for both to reach the cache.
using StatePair = double __attribute__((vector_size(16)));

void storePair(double* at, StatePair pair) {
    std::memcpy(at, &pair, sizeof pair);
}

}  // namespace

Particle* ParticleSystem::newParticleSlot() {
    if (!freeSlots_.empty()) {
        Particle* slot = freeSlots_.back();
        freeSlots_.pop_back();
        return slot;
    }
    if (usedInLastBlock_ == kBlockSize) {
        blocks_.push_back(std::make_unique<Particle[]>(kBlockSize));
        usedInLastBlock_ = 0;
    }
    return &blocks_.back()[usedInLastBlock_++];
}

void ParticleSystem::addParticle(Vec3 position, Vec3 velocity, double mass, int tag,
                                 double userValue, double radius) {
    Particle* p = newParticleSlot();
    *p = Particle{mass, tag, position, velocity, Vec3{}, radius, userValue, false};
    particles.push_back(p);
    ++particleCount;
}

void ParticleSystem::removeParticle(int index) {
    Particle* p = particles[index];
    particles.erase(particles.begin() + index);
    for (Force* f : forces) {
        std::erase(f->particles, p);
    }
    *p = Particle{};
    freeSlots_.push_back(p);
    --particleCount;
}

void ParticleSystem::clearParticles() {
    particles.clear();
    freeSlots_.clear();
    blocks_.clear();
    usedInLastBlock_ = kBlockSize;
    particleCount = 0;
}

void ParticleSystem::removeForces(int first, int last) {
    forces.erase(forces.begin() + first, forces.begin() + last);
}

bool ParticleSystem::collidePlane(Vec3 point, Vec3 normal, double restitution, Particle& p) {
    if (dot(normal, p.velocity) < 0.0 && dot(p.position - point, normal) < p.radius) {
        const Vec3 vn = dot(normal, p.velocity) * normal;
        const Vec3 vt = p.velocity - vn;
        p.velocity = vt - restitution * vn;
        return true;
    }
    return false;
}

void ParticleSystem::eulerStep() {
    clearForces();
    applyForces();
    for (int first = 0; first < particleCount; first += kStepSlice) {
        const int last = std::min(first + kStepSlice, particleCount);
        const int size = 6 * (last - first);
        getDerivative(first, last, derivative_);
        scaleByStep(derivative_, size);
        // Read after the forces ran: a velocity corrected inside apply()
        // already moves the position in this step.
        getState(first, last, state_);
        addVectors(derivative_, state_, size);
        setState(first, last, state_);
    }
    time = time + timeStep;
}

void ParticleSystem::computeDerivative(double* out) {
    clearForces();
    applyForces();
    getDerivative(0, particleCount, out);
}

void ParticleSystem::getDerivative(int first, int last, double* out) const {
    // Read once: the pair writes could overlap anything, the list included.
    Particle* const* list = particles.data();
    for (int i = first; i < last; ++i) {
        const Particle& p = *list[i];
        double* d = out + 6 * (i - first);
        storePair(d, StatePair{p.velocity.x, p.velocity.y});
        storePair(d + 2, StatePair{p.velocity.z, p.force.x / p.mass});
        storePair(d + 4, StatePair{p.force.y / p.mass, p.force.z / p.mass});
    }
}

void ParticleSystem::getState(int first, int last, double* out) const {
    for (int i = first; i < last; ++i) {
        const Particle& p = *particles[i];
        // Read whole before writing, so that whether out overlaps the
        // particle no longer matters and the copy can go two doubles at a
        // time, as the next passes read it.
        const Vec3 x = p.position;
        const Vec3 v = p.velocity;
        double* s = out + 6 * (i - first);
        s[0] = x.x;
        s[1] = x.y;
        s[2] = x.z;
        s[3] = v.x;
        s[4] = v.y;
        s[5] = v.z;
    }
}

void ParticleSystem::setState(int first, int last, const double* in) {
    for (int i = first; i < last; ++i) {
        Particle& p = *particles[i];
        const double* s = in + 6 * (i - first);
        // Read whole before writing, as in getState.
        const Vec3 x(s[0], s[1], s[2]);
        const Vec3 v(s[3], s[4], s[5]);
        p.position = x;
        p.velocity = v;
    }
}

void ParticleSystem::scaleByStep(double* v, int size) const {
    for (int k = 0; k < size; ++k) {
        v[k] *= timeStep;
    }
}

void ParticleSystem::addVectors(const double* d, double* s, int size) const {
    for (int k = 0; k < size; ++k) {
        s[k] = s[k] + d[k];
    }
}

void ParticleSystem::clearForces() {
    for (Particle* p : particles) {
        p->force = Vec3{};
    }
}

// A force with a run applier takes its neighbours of the same kind with it;
// it gives the same results as applying them one by one, so the list order
// still decides.
void ParticleSystem::applyForces() {
    const int count = static_cast<int>(forces.size());
    for (int first = 0; first < count;) {
        Force* f = forces[first];
        if (f->runApplier != nullptr) {
            first += f->runApplier(&forces[first], count - first);
        } else {
            if (f->enabled) {
                f->apply();
            }
            ++first;
        }
    }
}
