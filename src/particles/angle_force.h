#pragma once

#include <limits>

#include "particles/force.h"

// Keeps the three corner angles of a triangle near their rest values. A corner
// outside its dead zone is pushed along the line to the midpoint of the
// opposite edge: away from it when too wide, toward it when too narrow. Only
// the corner's own particle is pushed; there is no reaction on the others.
//
// The corners are the first three particles of this force's list.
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
    // cosines and the pushes: the results of apply() on each in turn.
    static int applyRun(Force* const* forces, int count);

    double damping;
    double stiffness;
    Vec3 restAngles;   // radians, component k for corner k
    double tolerance;  // half-width of each dead zone, radians

    // For each corner, cosines whose angle certainly lies inside the dead zone:
    // apply skips the arc cosine for them. Derived from the rest angles and
    // tolerance kept beside them (NaN: not yet), and again when those change.
    struct DeadZoneCosines {
        static constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

        Vec3 restAngles{kUnset, kUnset, kUnset};
        double tolerance = kUnset;
        double lowest[3] = {};
        double highest[3] = {};
    };

    // For each corner, the angle it was last measured at in a run, with the
    // cosine it came from: the run calls acos again only for a cosine whose
    // bits differ. A ball that the press holds still measures the same angles
    // frame after frame. 2 is no cosine. They change what a run costs, never
    // what it gives; a benchmark that replays a frame keeps them with it.
    struct KeptAngles {
        double cosine[3] = {2.0, 2.0, 2.0};
        double theta[3] = {};
    };
    const KeptAngles& keptAngles() const { return keptAngles_; }
    void setKeptAngles(const KeptAngles& kept) { keptAngles_ = kept; }

  private:
    void deriveDeadZoneCosines();
    // Derives them again if the rest angles or the tolerance have changed.
    void keepDeadZoneCosines();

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
