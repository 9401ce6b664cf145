#include "traced_calls.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "boundary_trace.h"

RealCalls realCalls;

namespace {

using T = BoundaryTrace;

int lightValueCount(GLenum name) {
    switch (name) {
        case GL_AMBIENT:
        case GL_DIFFUSE:
        case GL_SPECULAR:
        case GL_POSITION:
            return 4;
        case GL_SPOT_DIRECTION:
            return 3;
        default:
            return 1;
    }
}

// Values glGetFloatv writes for the names a plug-in reads back.
int floatValueCount(GLenum name) {
    switch (name) {
        case GL_MODELVIEW_MATRIX:
        case GL_PROJECTION_MATRIX:
        case GL_TEXTURE_MATRIX:
            return 16;
        case GL_VIEWPORT:
        case GL_COLOR_CLEAR_VALUE:
        case GL_CURRENT_COLOR:
            return 4;
        default:
            return 1;
    }
}

void enumCall(const char* name, GLenum value) {
    if (T::recording()) {
        T::begin(name);
        T::addEnum(value);
        T::end();
    }
}

void plainCall(const char* name) {
    if (T::recording()) {
        T::begin(name);
        T::end();
    }
}

void realsCall(const char* name, const double* values, int count) {
    if (T::recording()) {
        T::begin(name);
        for (int i = 0; i < count; ++i) {
            T::addReal(values[i]);
        }
        T::end();
    }
}

void APIENTRY noEnum(GLenum) {}
void APIENTRY noArguments() {}
void APIENTRY noGetFloatv(GLenum, GLfloat* values) {
    std::fill(values, values + floatValueCount(GL_MODELVIEW_MATRIX), 0.0f);
}
void APIENTRY noLightfv(GLenum, GLenum, const GLfloat*) {}
void APIENTRY noDoubles(const GLdouble*) {}
void APIENTRY noFloats4(GLfloat, GLfloat, GLfloat, GLfloat) {}
void APIENTRY noFloats3(GLfloat, GLfloat, GLfloat) {}
void APIENTRY noDoubles3(GLdouble, GLdouble, GLdouble) {}
void noDrawing(double, double, double) {}

}  // namespace

void callNothing() {
    realCalls = RealCalls{noEnum,      noEnum,     noEnum,    noArguments, noGetFloatv, noLightfv,
                          noArguments, noEnum,     noDoubles, noArguments, noArguments, noFloats4,
                          noFloats3,   noDoubles3, noDrawing, noDrawing};
}

namespace traced {

void APIENTRY glBegin(GLenum mode) {
    enumCall("glBegin", mode);
    realCalls.glBegin(mode);
}

void APIENTRY glDisable(GLenum cap) {
    enumCall("glDisable", cap);
    realCalls.glDisable(cap);
}

void APIENTRY glEnable(GLenum cap) {
    enumCall("glEnable", cap);
    realCalls.glEnable(cap);
}

void APIENTRY glEnd() {
    plainCall("glEnd");
    realCalls.glEnd();
}

// What OpenGL gives back is an input of the plug-in: in replay it comes from
// the replayed trace.
void APIENTRY glGetFloatv(GLenum name, GLfloat* values) {
    realCalls.glGetFloatv(name, values);
    if (T::recording()) {
        const int count = floatValueCount(name);
        double asDouble[16];
        for (int i = 0; i < count; ++i) {
            asDouble[i] = values[i];
        }
        char request[32];
        std::snprintf(request, sizeof request, "glGetFloatv 0x%x", name);
        T::input(request, asDouble, count);
        for (int i = 0; i < count; ++i) {
            values[i] = static_cast<GLfloat>(asDouble[i]);
        }
    }
}

void APIENTRY glLightfv(GLenum light, GLenum name, const GLfloat* values) {
    if (T::recording()) {
        T::begin("glLightfv");
        T::addEnum(light);
        T::addEnum(name);
        for (int i = 0; i < lightValueCount(name); ++i) {
            T::addReal(values[i]);
        }
        T::end();
    }
    realCalls.glLightfv(light, name, values);
}

void APIENTRY glLoadIdentity() {
    plainCall("glLoadIdentity");
    realCalls.glLoadIdentity();
}

void APIENTRY glMatrixMode(GLenum mode) {
    enumCall("glMatrixMode", mode);
    realCalls.glMatrixMode(mode);
}

void APIENTRY glNormal3dv(const GLdouble* v) {
    realsCall("glNormal3dv", v, 3);
    realCalls.glNormal3dv(v);
}

void APIENTRY glPopMatrix() {
    plainCall("glPopMatrix");
    realCalls.glPopMatrix();
}

void APIENTRY glPushMatrix() {
    plainCall("glPushMatrix");
    realCalls.glPushMatrix();
}

void APIENTRY glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    const double values[4] = {angle, x, y, z};
    realsCall("glRotatef", values, 4);
    realCalls.glRotatef(angle, x, y, z);
}

void APIENTRY glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    const double values[3] = {x, y, z};
    realsCall("glTranslatef", values, 3);
    realCalls.glTranslatef(x, y, z);
}

void APIENTRY glVertex3d(GLdouble x, GLdouble y, GLdouble z) {
    const double values[3] = {x, y, z};
    realsCall("glVertex3d", values, 3);
    realCalls.glVertex3d(x, y, z);
}

void box(double x, double y, double z) {
    const double values[3] = {x, y, z};
    realsCall("box", values, 3);
    T::enterLibrary();
    realCalls.box(x, y, z);
    T::leaveLibrary();
}

void diffuse_color(double r, double g, double b) {
    const double values[3] = {r, g, b};
    realsCall("diffuse_color", values, 3);
    T::enterLibrary();
    realCalls.diffuse_color(r, g, b);
    T::leaveLibrary();
}

}  // namespace traced
