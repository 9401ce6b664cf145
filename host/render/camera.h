#pragma once

#include <array>

// The host's view. The plug-in loads its own model-view matrix every frame
// and draws and lights relative to its eye, so the host's whole camera lives
// in the projection matrix: a perspective frustum times a view that looks at
// the scene a little from above. The scene is still lit where the plug-in
// puts its light; only the point of view changes, which diffuse lighting does
// not depend on.
struct Camera {
    // Where the camera stands around the scene's centre. The defaults are
    // the host's own view; the viewer's mouse moves them.
    struct Orbit {
        double yawDegrees = 0.0;    // turn about the vertical through the centre
        double tiltDegrees = 20.0;  // looking down at the scene by this much
        double zoom = 1.0;          // above 1 the scene is shown larger
    };

    std::array<double, 16> matrix{};  // projection x view, column-major as OpenGL takes it

    // Its parts, for a program that places a camera of its own (the bake):
    // eye from the plug-in's eye space, and a symmetric perspective.
    std::array<double, 16> view{};
    double yFovRadians = 0, aspectRatio = 1, zNear = 1, zFar = 100;

    // Frames the plug-in's default scene, the ball near the eye-space point
    // (2, 0.85, -20) and the block sliding in from x = -7 at the same depth,
    // in a picture of the given aspect, seen from orbit.
    static Camera framingScene(int width, int height, const Orbit& orbit);
    static Camera framingScene(int width, int height) { return framingScene(width, height, {}); }

    // Loads the matrix into GL_PROJECTION.
    void load() const;

    // Where an eye-space point lands in a width x height picture, as
    // (column, row) with row 0 at the top.
    std::array<double, 2> pixelOf(double x, double y, double z, int width, int height) const;
};
