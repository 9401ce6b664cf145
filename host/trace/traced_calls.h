#pragma once

// The OpenGL and drawing-library functions a plug-in may call, as hooks that
// record the call in the boundary trace and then call the real function.
// The platform part (installBoundaryHooks) routes the plug-in's calls here
// and fills realCalls.

#if defined(_WIN32)
#include <windows.h>
#endif
#include <GL/gl.h>

// Drawing-library functions use the C calling convention, OpenGL's its own.
extern "C" {
using DrawingLibraryFn = void (*)(double, double, double);
}

struct RealCalls {
    void(APIENTRY* glBegin)(GLenum) = nullptr;
    void(APIENTRY* glDisable)(GLenum) = nullptr;
    void(APIENTRY* glEnable)(GLenum) = nullptr;
    void(APIENTRY* glEnd)() = nullptr;
    void(APIENTRY* glGetFloatv)(GLenum, GLfloat*) = nullptr;
    void(APIENTRY* glLightfv)(GLenum, GLenum, const GLfloat*) = nullptr;
    void(APIENTRY* glLoadIdentity)() = nullptr;
    void(APIENTRY* glMatrixMode)(GLenum) = nullptr;
    void(APIENTRY* glNormal3dv)(const GLdouble*) = nullptr;
    void(APIENTRY* glPopMatrix)() = nullptr;
    void(APIENTRY* glPushMatrix)() = nullptr;
    void(APIENTRY* glRotatef)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
    void(APIENTRY* glTranslatef)(GLfloat, GLfloat, GLfloat) = nullptr;
    void(APIENTRY* glVertex3d)(GLdouble, GLdouble, GLdouble) = nullptr;
    DrawingLibraryFn box = nullptr;
    DrawingLibraryFn diffuse_color = nullptr;
};

extern RealCalls realCalls;

// Makes every hooked call go nowhere: for a replay without OpenGL, where
// whatever the plug-in reads back comes from the replayed trace anyway.
void callNothing();

namespace traced {
void APIENTRY glBegin(GLenum mode);
void APIENTRY glDisable(GLenum cap);
void APIENTRY glEnable(GLenum cap);
void APIENTRY glEnd();
void APIENTRY glGetFloatv(GLenum name, GLfloat* values);
void APIENTRY glLightfv(GLenum light, GLenum name, const GLfloat* values);
void APIENTRY glLoadIdentity();
void APIENTRY glMatrixMode(GLenum mode);
void APIENTRY glNormal3dv(const GLdouble* v);
void APIENTRY glPopMatrix();
void APIENTRY glPushMatrix();
void APIENTRY glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void APIENTRY glTranslatef(GLfloat x, GLfloat y, GLfloat z);
void APIENTRY glVertex3d(GLdouble x, GLdouble y, GLdouble z);
void box(double x, double y, double z);
void diffuse_color(double r, double g, double b);
}  // namespace traced
