#include "particles/particle_system.h"

#include <algorithm>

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
    for (int i = first; i < last; ++i) {
        const Particle& p = *particles[i];
        double* d = out + 6 * (i - first);
        for (int k = 0; k < 3; ++k) {
            d[k] = p.velocity[k];
            d[3 + k] = p.force[k] / p.mass;
        }
    }
}

void ParticleSystem::getState(int first, int last, double* out) const {
    for (int i = first; i < last; ++i) {
        const Particle& p = *particles[i];
        double* s = out + 6 * (i - first);
        for (int k = 0; k < 3; ++k) {
            s[k] = p.position[k];
            s[3 + k] = p.velocity[k];
        }
    }
}

void ParticleSystem::setState(int first, int last, const double* in) {
    for (int i = first; i < last; ++i) {
        Particle& p = *particles[i];
        const double* s = in + 6 * (i - first);
        for (int k = 0; k < 3; ++k) {
            p.position[k] = s[k];
            p.velocity[k] = s[3 + k];
        }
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
