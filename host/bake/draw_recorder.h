#pragma once

#include <array>
#include <vector>

#include "draw_recording.h"
#include "world_transform.h"

// Follows the OpenGL and drawing-library calls a plug-in makes, keeping the
// part of OpenGL's state that decides where and how things are drawn (the
// model-view stack, the current normal and colour, lighting and the lights),
// and records every vertex and box in world space, frame by frame. It sees
// only what the plug-in passes, so it works for any plug-in of the
// interface; it makes no OpenGL call itself.
//
// The host loads the identity model-view before each frame and keeps its
// camera in the projection, so world space is the plug-in's eye space. The
// matrices are followed in double; where the plug-in reads the model-view
// back, the values it got are what OpenGL holds, and the recorder takes
// those from then on.
class DrawRecorder {
  public:
    DrawRecorder();

    // Starts a played frame at host time t.
    void beginFrame(double time);

    void matrixMode(unsigned mode);
    void loadIdentity();
    void pushMatrix();
    void popMatrix();
    void translate(double x, double y, double z);
    void rotate(double degrees, double x, double y, double z);
    // The plug-in read GL_MODELVIEW_MATRIX and got values.
    void modelViewRead(const float* values);

    void enable(unsigned capability);
    void disable(unsigned capability);
    void light(unsigned light, unsigned name, const float* values);

    void begin(unsigned mode);
    void normal(const double* v);
    void vertex(double x, double y, double z);
    void end();

    // The drawing library.
    void diffuseColour(double r, double g, double b);
    void box(double x, double y, double z);

    const DrawRecording& recording() const { return recording_; }
    DrawRecording& recording() { return recording_; }

  private:
    static constexpr int kLights = 8;
    static constexpr std::size_t kMaxStackDepth = 32;  // what OpenGL guarantees

    struct LightState {
        bool enabled = false;
        std::array<double, 4> position{0, 0, 1, 0};
        DrawRecording::Colour diffuse{0, 0, 0};
    };

    DrawRecording::Matrix& top() { return modelView_.back(); }
    bool drawingModelView() const;
    // The frame being recorded; takes the lights when it first draws.
    DrawRecording::Frame* drawingFrame();

    DrawRecording recording_;
    std::vector<DrawRecording::Matrix> modelView_;
    unsigned matrixMode_;
    bool lighting_ = false;
    std::array<LightState, kLights> lights_ = defaultLights();
    DrawRecording::Colour colour_{0.8, 0.8, 0.8};  // OpenGL's default diffuse material
    DrawRecording::Vec3 normal_{0, 0, 1};
    bool inPrimitive_ = false;
    bool frameHasLights_ = false;

    static std::array<LightState, kLights> defaultLights();
};

// The recorder the boundary hooks feed, or null: the host sets it around
// each frame the plug-in draws, and the hooks clear it while the drawing
// library works, whose own calls are not the plug-in's. One per process, as
// the hooks are.
DrawRecorder* activeDrawRecorder();
void setActiveDrawRecorder(DrawRecorder* recorder);

// Runs draw, one frame of the plug-in at host time t, with recorder (if
// not null) following what it draws.
template <typename Draw>
void recordFrame(DrawRecorder* recorder, double time, Draw&& draw) {
    if (recorder == nullptr) {
        draw();
        return;
    }
    recorder->beginFrame(time);
    setActiveDrawRecorder(recorder);
    struct Stop {
        ~Stop() { setActiveDrawRecorder(nullptr); }
    } stop;
    draw();
}
