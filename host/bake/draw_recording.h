#pragma once

#include <array>
#include <string>
#include <vector>

// What a plug-in drew in each played frame, in the host's world space (the
// space the host's camera looks at): every vertex already taken through the
// model-view matrix in force when it was given. Plain data, filled by a
// DrawRecorder and written as a file by glbOf (glb.h).
struct DrawRecording {
    using Vec3 = std::array<double, 3>;
    using Colour = std::array<double, 3>;
    using Matrix = std::array<double, 16>;  // column-major: row r, column c at 4c + r

    struct Vertex {
        Vec3 position;
        Vec3 normal;  // through the model-view's inverse transpose, not yet unit length
    };

    // One glBegin ... glEnd, with the colour and lighting in force at its start.
    struct Primitive {
        unsigned mode = 0;  // GL_TRIANGLES, GL_QUADS, ...
        Colour colour{};
        bool lit = true;
        std::vector<Vertex> vertices;
    };

    // One box of the drawing library: the cube from (0, 0, 0) to size, in the
    // frame that transform gives (world from the box's own frame).
    struct Box {
        Matrix transform{};
        Vec3 size{};
        Colour colour{};
        bool lit = true;
    };

    // An enabled OpenGL light: position in world space, w = 0 for one that
    // shines from a direction.
    struct Light {
        std::array<double, 4> position{};
        Colour diffuse{};
    };

    struct Frame {
        double time = 0;
        std::vector<Primitive> primitives;
        std::vector<Box> boxes;
        std::vector<Light> lights;  // as they were when the frame first drew
    };

    // The host's camera: where it stands and how it sees, and the size of
    // the host's picture (0 x 0 where it is not known).
    struct Camera {
        Matrix view{};  // eye from world
        double yFovRadians = 0.8;
        double aspectRatio = 4.0 / 3.0;
        double zNear = 1, zFar = 100;
        int width = 0, height = 0;
    };

    std::string modelName;  // what the plug-in calls its model; the file names the drawing so
    Camera camera;
    std::vector<Frame> frames;
};
