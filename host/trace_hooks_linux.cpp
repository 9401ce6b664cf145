// On Linux plugin-host itself defines the OpenGL and drawing-library
// functions a plug-in calls and exports them (traced_symbols.list), so the
// dynamic linker binds the plug-in's calls to these, ahead of libGL and the
// drawing library. Each forwards to the real function: OpenGL's is the next
// definition after the executable, the drawing library's the one in the
// library the plug-in brought in. They serve the host's own calls too,
// which are never recorded: recording happens only inside an entry point.
// While the host plays a frame with a bake, each hook also feeds the
// bake's recorder what the plug-in drew.

#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "boundary_trace.h"
#include "draw_recorder.h"
#include "traced_calls.h"

namespace {

template <typename Function>
void next(Function& target, const char* name) {
    target = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    if (target == nullptr) {
        throw std::runtime_error(std::string("OpenGL has no function ") + name);
    }
}

const RealCalls& real() {
    static const bool resolved = [] {
        next(realCalls.glBegin, "glBegin");
        next(realCalls.glDisable, "glDisable");
        next(realCalls.glEnable, "glEnable");
        next(realCalls.glEnd, "glEnd");
        next(realCalls.glGetFloatv, "glGetFloatv");
        next(realCalls.glLightfv, "glLightfv");
        next(realCalls.glLoadIdentity, "glLoadIdentity");
        next(realCalls.glMatrixMode, "glMatrixMode");
        next(realCalls.glNormal3dv, "glNormal3dv");
        next(realCalls.glPopMatrix, "glPopMatrix");
        next(realCalls.glPushMatrix, "glPushMatrix");
        next(realCalls.glRotatef, "glRotatef");
        next(realCalls.glTranslatef, "glTranslatef");
        next(realCalls.glVertex3d, "glVertex3d");
        return true;
    }();
    (void)resolved;
    return realCalls;
}

// The drawing library is loaded by the plug-in, not by the host, and so is
// not in the global scope: it is found by its name among the loaded objects.
DrawingLibraryFn drawingLibrary(DrawingLibraryFn& target, const char* name) {
    if (target == nullptr) {
        void* library = dlopen("tarvik.so", RTLD_LAZY | RTLD_NOLOAD);
        void* symbol = library != nullptr ? dlsym(library, name) : nullptr;
        if (symbol == nullptr) {
            throw std::runtime_error(std::string("no drawing library with ") + name + " is loaded");
        }
        target = reinterpret_cast<DrawingLibraryFn>(symbol);
    }
    return target;
}

}  // namespace

void installBoundaryHooks(void* /*moduleHandle: bound by the dynamic linker*/) {
    real();
}

#define HOOK extern "C" __attribute__((visibility("default")))

// The bake's recorder, when one follows this frame.
#define TO_BAKE(call)                                    \
    if (DrawRecorder* recorder = activeDrawRecorder()) { \
        recorder->call;                                  \
    }

HOOK void glBegin(GLenum mode) {
    real();
    traced::glBegin(mode);
    TO_BAKE(begin(mode))
}
HOOK void glDisable(GLenum cap) {
    real();
    traced::glDisable(cap);
    TO_BAKE(disable(cap))
}
HOOK void glEnable(GLenum cap) {
    real();
    traced::glEnable(cap);
    TO_BAKE(enable(cap))
}
HOOK void glEnd() {
    real();
    traced::glEnd();
    TO_BAKE(end())
}
HOOK void glGetFloatv(GLenum name, GLfloat* values) {
    real();
    traced::glGetFloatv(name, values);
    if (name == GL_MODELVIEW_MATRIX) {
        TO_BAKE(modelViewRead(values))
    }
}
HOOK void glLightfv(GLenum light, GLenum name, const GLfloat* values) {
    real();
    traced::glLightfv(light, name, values);
    TO_BAKE(light(light, name, values))
}
HOOK void glLoadIdentity() {
    real();
    traced::glLoadIdentity();
    TO_BAKE(loadIdentity())
}
HOOK void glMatrixMode(GLenum mode) {
    real();
    traced::glMatrixMode(mode);
    TO_BAKE(matrixMode(mode))
}
HOOK void glNormal3dv(const GLdouble* v) {
    real();
    traced::glNormal3dv(v);
    TO_BAKE(normal(v))
}
HOOK void glPopMatrix() {
    real();
    traced::glPopMatrix();
    TO_BAKE(popMatrix())
}
HOOK void glPushMatrix() {
    real();
    traced::glPushMatrix();
    TO_BAKE(pushMatrix())
}
HOOK void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    real();
    traced::glRotatef(angle, x, y, z);
    TO_BAKE(rotate(angle, x, y, z))
}
HOOK void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    real();
    traced::glTranslatef(x, y, z);
    TO_BAKE(translate(x, y, z))
}
HOOK void glVertex3d(GLdouble x, GLdouble y, GLdouble z) {
    real();
    traced::glVertex3d(x, y, z);
    TO_BAKE(vertex(x, y, z))
}
// What the drawing library draws is the plug-in's box, not calls of its own.
HOOK void box(double x, double y, double z) {
    drawingLibrary(realCalls.box, "box");
    DrawRecorder* recorder = activeDrawRecorder();
    TO_BAKE(box(x, y, z))
    setActiveDrawRecorder(nullptr);
    traced::box(x, y, z);
    setActiveDrawRecorder(recorder);
}
HOOK void diffuse_color(double r, double g, double b) {
    drawingLibrary(realCalls.diffuse_color, "diffuse_color");
    DrawRecorder* recorder = activeDrawRecorder();
    TO_BAKE(diffuseColour(r, g, b))
    setActiveDrawRecorder(nullptr);
    traced::diffuse_color(r, g, b);
    setActiveDrawRecorder(recorder);
}
