#pragma once

#include <memory>
#include <vector>

#include "math/vec3.h"
#include "particles/force.h"
#include "particles/particle.h"

// Point masses, the ordered list of forces acting on them, and a clock,
// advanced by explicit Euler steps.
//
// The state vector holds, for particle i at 6i..6i+5, position then velocity;
// the derivative holds velocity then force / mass. eulerStep is the classic
// sequence: derivative, scale by h, get state, add, set state, advance clock.
// It goes through that sequence a slice of particles at a time, once the
// forces have run for all of them, so that its scratch stays in the cache; a
// particle's state depends on nothing but its own, so the bits are those of
// whole-state passes. The solver knows nothing about forces beyond apply().
//
// Particles live in fixed-size blocks, so their addresses stay valid while the
// system grows and neighbouring particles share cache lines.
class ParticleSystem {
  public:
    explicit ParticleSystem(double timeStep_) : timeStep(timeStep_) {}
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Note the argument order: userValue comes before radius.
    void addParticle(Vec3 position, Vec3 velocity, double mass, int tag, double userValue,
                     double radius);
    // Takes the particle out of the list and out of every registered force's
    // list, then destroys it.
    void removeParticle(int index);
    void clearParticles();

    // Appended in registration order, which is the order of application. The
    // system does not own its forces; a force registered twice acts twice.
    void addForce(Force& f) { forces.push_back(&f); }
    // Removes the forces at positions first..last-1; those behind move down.
    void removeForces(int first, int last);

    // Reflects the normal part of p's velocity, scaled by restitution, when p
    // moves toward the plane within its radius. The position is never corrected.
    static bool collidePlane(Vec3 point, Vec3 normal, double restitution, Particle& p);

    void eulerStep();

    int stateSize() const { return 6 * particleCount; }
    void computeDerivative(double* out);
    void getState(double* out) const { getState(0, particleCount, out); }
    void setState(const double* in) { setState(0, particleCount, in); }
    void scaleByStep(double* v) const { scaleByStep(v, stateSize()); }
    void addVectors(const double* d, double* s) const { addVectors(d, s, stateSize()); }
    void clearForces();
    void applyForces();

    // The same for particles first..last-1 (out and in start at particle
    // first); the derivative as the forces last left the accumulators.
    void getDerivative(int first, int last, double* out) const;
    void getState(int first, int last, double* out) const;
    void setState(int first, int last, const double* in);
    void scaleByStep(double* v, int size) const;
    void addVectors(const double* d, double* s, int size) const;

    std::vector<Particle*> particles;
    std::vector<Force*> forces;
    double time = 0.0;
    double timeStep;
    int particleCount = 0;

  private:
    static constexpr int kBlockSize = 256;

    Particle* newParticleSlot();

    std::vector<std::unique_ptr<Particle[]>> blocks_;
    int usedInLastBlock_ = kBlockSize;
    std::vector<Particle*> freeSlots_;
    // eulerStep's scratch: one slice of the state and of its derivative.
    // Nothing in them outlives a step.
    static constexpr int kStepSlice = 128;
    double state_[6 * kStepSlice] = {};
    double derivative_[6 * kStepSlice] = {};
};
