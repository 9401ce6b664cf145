#pragma once

#include "particles/angle_run_memo.h"
#include "particles/force.h"

// Keeps the three corner angles of a triangle near their rest values. A corner
// outside its dead zone is pushed along the line to the midpoint of the
// opposite edge: away from it when too wide, toward it when too narrow. Only
// the corner's own particle is pushed; there is no reaction on the others.
//
// The corners are the first three particles of this force's list; a force
// with fewer has no triangle and does nothing.
//
// Angle forces that follow each other in the force list are applied as one run
// (see applyRun), which is why the kind is final: a subclass would be run as a
// plain AngleForce.
class AngleForce final : public Force {
  public:
    AngleForce(ParticleSystem& system_, double damping_, double stiffness_, Vec3 restAngles_,
               double tolerance_)
        : Force(system_),
          damping(damping_),
          stiffness(stiffness_),
          restAngles(restAngles_),
          tolerance(tolerance_) {
        runApplier = &applyRun;
    }

    void apply() override;

    // Every enabled force of the run, in list order, with the lengths, cosines
    // and directions of many triangles worked out side by side before the arc
    // cosines and the pushes: the results of apply() on each in turn
    // (angle_run.cpp).
    static int applyRun(Force* const* forces, int count);

    double damping;
    double stiffness;
    Vec3 restAngles;   // radians, component k for corner k
    double tolerance;  // half-width of each dead zone, radians

    // What the runs keep with the force (angle_run_memo.h).
    const KeptAngles& keptAngles() const { return keptAngles_; }
    void setKeptAngles(const KeptAngles& kept) { keptAngles_ = kept; }

  private:
    DeadZoneCosines deadZone_;
    KeptAngles keptAngles_;
};

// Angle folding used for measured and rest angles alike. The constants are
// deliberately not pi and 2 pi: only angles in (3.141592, pi] are touched.
constexpr double kAngleFoldLimit = 3.141592;
constexpr double kAngleFoldTotal = 6.283184;

constexpr double foldAngle(double theta) {
    return theta > kAngleFoldLimit ? kAngleFoldTotal - theta : theta;
}

// The cosine of the angle between two edges of a corner, clamped into [-1, 1]
// so that rounding on a nearly straight corner cannot make acos return NaN.
double cornerCosine(const Vec3& e1, const Vec3& e2, double lengthProduct);

// The angle between two edges of a corner, in radians, folded.
double cornerAngle(const Vec3& e1, const Vec3& e2, double lengthProduct);
