/*
 * Turns a stream of OpenGL calls into frames of world-space vertices and placed boxes. beginFrame
 * opens a frame and resets the matrix state; the matrix calls then change the top of a private
 * model-view stack, and glVertex3d and box read that top at the moment they are called. Lighting,
 * colour and normal live outside the frame, so what start-up or an earlier frame set still holds.
 * Draw calls before the first beginFrame record nothing.
 */
#include "bake/draw_recorder.h"

namespace wt = world_transform;

// The stack holds at least one matrix from here on, as top() needs; glPopMatrix keeps it so.
DrawRecorder::DrawRecorder() : modelView_{wt::identity()}, matrixMode_(GL_MODELVIEW) {}

std::array<DrawRecorder::LightState, DrawRecorder::kLights> DrawRecorder::defaultLights() {
    std::array<LightState, kLights> lights{};
    lights[0].diffuse = {1, 1, 1};  // only light 0 starts white
    return lights;
}

void DrawRecorder::beginFrame(double time) {
    DrawRecording::Frame frame;
    frame.time = time;
    recording_.frames.push_back(std::move(frame));
    // The host's own state for every frame: the identity model-view.
    modelView_.assign(1, wt::identity());
    matrixMode_ = GL_MODELVIEW;
    inPrimitive_ = false;
    frameHasLights_ = false;
}

bool DrawRecorder::drawingModelView() const {
    return matrixMode_ == GL_MODELVIEW;
}

DrawRecording::Frame* DrawRecorder::drawingFrame() {
    if (recording_.frames.empty()) {
        return nullptr;  // drawn outside a played frame: nothing the host shows
    }
    DrawRecording::Frame& frame = recording_.frames.back();
    // The lights are copied once, at the frame's first glBegin or box; a light switched on or
    // moved later in that frame is not in its list.
    if (!frameHasLights_) {
        frameHasLights_ = true;
        for (const LightState& light : lights_) {
            if (lighting_ && light.enabled) {
                frame.lights.push_back({light.position, light.diffuse});
            }
        }
    }
    return &frame;
}

void DrawRecorder::glMatrixMode(GLenum mode) {
    matrixMode_ = mode;
}

void DrawRecorder::glLoadIdentity() {
    if (drawingModelView()) {
        top() = wt::identity();
    }
}

void DrawRecorder::glPushMatrix() {
    // A push on a full stack or a pop of the last matrix leaves it unchanged, as in OpenGL, where
    // both are errors.
    if (drawingModelView() && modelView_.size() < kMaxStackDepth) {
        modelView_.push_back(top());
    }
}

void DrawRecorder::glPopMatrix() {
    if (drawingModelView() && modelView_.size() > 1) {
        modelView_.pop_back();
    }
}

void DrawRecorder::glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    if (drawingModelView()) {
        // The new matrix goes on the right, so the last call made is the first applied: after a
        // translation and then a rotation, a vertex is turned, then moved.
        top() = wt::multiply(top(), wt::translation(x, y, z));
    }
}

void DrawRecorder::glRotatef(GLfloat degrees, GLfloat x, GLfloat y, GLfloat z) {
    if (drawingModelView()) {
        top() = wt::multiply(top(), wt::rotation(degrees, x, y, z));
    }
}

void DrawRecorder::glGetFloatv(GLenum name, GLfloat* values) {
    // What OpenGL holds, which the plug-in has just been given.
    if (name == GL_MODELVIEW_MATRIX) {
        for (int i = 0; i < 16; ++i) {
            top()[i] = values[i];
        }
    }
}

void DrawRecorder::glEnable(GLenum capability) {
    if (capability == GL_LIGHTING) {
        lighting_ = true;
    } else if (capability >= GL_LIGHT0 && capability < GL_LIGHT0 + kLights) {
        lights_[capability - GL_LIGHT0].enabled = true;
    }
}

void DrawRecorder::glDisable(GLenum capability) {
    if (capability == GL_LIGHTING) {
        lighting_ = false;
    } else if (capability >= GL_LIGHT0 && capability < GL_LIGHT0 + kLights) {
        lights_[capability - GL_LIGHT0].enabled = false;
    }
}

void DrawRecorder::glLightfv(GLenum light, GLenum name, const GLfloat* values) {
    if (light < GL_LIGHT0 || light >= GL_LIGHT0 + kLights) {
        return;
    }
    LightState& state = lights_[light - GL_LIGHT0];
    if (name == GL_POSITION) {
        // OpenGL keeps the position in eye space, through the model-view of the moment.
        const wt::Matrix& m = top();
        // With a translation by (0, 0, -5) in force, (0, 0, 0, 1) is kept as (0, 0, -5, 1); a w of
        // 0 cancels the last column, so a direction is turned but not moved.
        for (int r = 0; r < 4; ++r) {
            state.position[r] = m[r] * values[0] + m[4 + r] * values[1] + m[8 + r] * values[2] +
                                m[12 + r] * values[3];
        }
    } else if (name == GL_DIFFUSE) {
        state.diffuse = {values[0], values[1], values[2]};
    }
}

void DrawRecorder::glBegin(GLenum mode) {
    DrawRecording::Frame* frame = drawingFrame();
    if (frame == nullptr || inPrimitive_) {
        return;
    }
    inPrimitive_ = true;
    frame->primitives.push_back({mode, colour_, lighting_, {}});
}

void DrawRecorder::glNormal3dv(const GLdouble* v) {
    normal_ = {v[0], v[1], v[2]};
}

void DrawRecorder::glVertex3d(GLdouble x, GLdouble y, GLdouble z) {
    if (!inPrimitive_) {
        return;  // OpenGL draws no vertex outside glBegin ... glEnd
    }
    // inPrimitive_ is set only where glBegin adds a primitive, and beginFrame clears it, so both
    // back() calls find one.
    recording_.frames.back().primitives.back().vertices.push_back(
        {wt::transformPoint(top(), {x, y, z}), wt::transformNormal(top(), normal_)});
}

void DrawRecorder::glEnd() {
    inPrimitive_ = false;
}

void DrawRecorder::diffuse_color(double r, double g, double b) {
    colour_ = {r, g, b};
}

void DrawRecorder::box(double x, double y, double z) {
    if (DrawRecording::Frame* frame = drawingFrame()) {
        frame->boxes.push_back({top(), {x, y, z}, colour_, lighting_});
    }
}
