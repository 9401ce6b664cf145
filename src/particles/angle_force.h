#pragma once

#include "math/arc_cosine.h"
#include "particles/angle_run_memo.h"
#include "particles/force.h"

// Keeps the three corner angles of a triangle near their rest values (the
// rule: angle_rule.h). A corner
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

    // Every enabled force of the run, in list order, worked out by the same
    // rule as apply() several triangles at a time: the results of apply() on
    // each in turn (angle_run.cpp).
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

// The angle of a corner whose cosine (clamped into [-1, 1]) is given, in
// radians, folded. Inline: the force pass takes it for every corner outside
// the dead zone's cosines.
inline double cornerAngle(double cosine) {
    return foldAngle(arcCosine(cosine));
}

// The three corner angles of the triangle p[0], p[1], p[2], measured as the
// rule measures them: component i for corner i.
Vec3 triangleAngles(const Vec3 (&p)[3]);
