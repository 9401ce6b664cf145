#pragma once

#include <array>
#include <vector>

#include "bake/draw_recording.h"
#include "bake/world_transform.h"
#include "trace/boundary_observer.h"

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
class DrawRecorder : public BoundaryObserver {
  public:
    DrawRecorder();

    // Starts a played frame at host time t.
    void beginFrame(double time);

    void glBegin(GLenum mode) override;
    void glDisable(GLenum capability) override;
    void glEnable(GLenum capability) override;
    void glEnd() override;
    // Only GL_MODELVIEW_MATRIX matters: the values the plug-in got.
    void glGetFloatv(GLenum name, GLfloat* values) override;
    void glLightfv(GLenum light, GLenum name, const GLfloat* values) override;
    void glLoadIdentity() override;
    void glMatrixMode(GLenum mode) override;
    void glNormal3dv(const GLdouble* v) override;
    void glPopMatrix() override;
    void glPushMatrix() override;
    void glRotatef(GLfloat degrees, GLfloat x, GLfloat y, GLfloat z) override;
    void glTranslatef(GLfloat x, GLfloat y, GLfloat z) override;
    void glVertex3d(GLdouble x, GLdouble y, GLdouble z) override;
    void box(double x, double y, double z) override;
    void diffuse_color(double r, double g, double b) override;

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
    GLenum matrixMode_;
    bool lighting_ = false;
    std::array<LightState, kLights> lights_ = defaultLights();
    DrawRecording::Colour colour_{0.8, 0.8, 0.8};  // OpenGL's default diffuse material
    DrawRecording::Vec3 normal_{0, 0, 1};
    bool inPrimitive_ = false;
    bool frameHasLights_ = false;

    static std::array<LightState, kLights> defaultLights();
};

// While it lives, recorder (if not null) follows the plug-in's calls
// through the boundary hooks.
class Following {
  public:
    explicit Following(DrawRecorder* recorder) { setBoundaryObserver(recorder); }
    ~Following() { setBoundaryObserver(nullptr); }
    Following(const Following&) = delete;
    Following& operator=(const Following&) = delete;
};

// Runs draw, one frame of the plug-in at host time t, with recorder (if
// not null) following what it draws.
template <typename Draw>
void recordFrame(DrawRecorder* recorder, double time, Draw&& draw) {
    if (recorder != nullptr) {
        recorder->beginFrame(time);
    }
    const Following following(recorder);
    draw();
}

// Gives start(), the plug-in's start-up calls, with recorder (if not null)
// following them: OpenGL state set there (a light, a colour) is drawn with
// later.
template <typename Start>
auto recordStart(DrawRecorder* recorder, Start&& start) {
    const Following following(recorder);
    return start();
}
