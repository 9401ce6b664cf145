#pragma once

// The one list of functions a plug-in may call across its boundary and the
// trace follows: X(name, (parameters), (arguments)), every one returning
// nothing. From it come the hooks on both platforms, the table of real
// functions they forward to, and plugin-host's dynamic-symbol list (made by
// CMake from the names here). A call whose arguments are all enums, floats
// or doubles needs nothing else; one with a pointer gets its recording in
// traced_calls.cpp.

#define TRACED_OPENGL_FUNCTIONS(X)                                                          \
    X(glBegin, (GLenum mode), (mode))                                                       \
    X(glDisable, (GLenum cap), (cap))                                                       \
    X(glEnable, (GLenum cap), (cap))                                                        \
    X(glEnd, (), ())                                                                        \
    X(glGetFloatv, (GLenum name, GLfloat * values), (name, values))                         \
    X(glLightfv, (GLenum light, GLenum name, const GLfloat* values), (light, name, values)) \
    X(glLoadIdentity, (), ())                                                               \
    X(glMatrixMode, (GLenum mode), (mode))                                                  \
    X(glNormal3dv, (const GLdouble* v), (v))                                                \
    X(glPopMatrix, (), ())                                                                  \
    X(glPushMatrix, (), ())                                                                 \
    X(glRotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z))        \
    X(glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                           \
    X(glVertex3d, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))

// The drawing library's functions: C calling convention, and what they do in
// OpenGL themselves is not the plug-in's and is not recorded.
#define TRACED_DRAWING_LIBRARY_FUNCTIONS(X)           \
    X(box, (double x, double y, double z), (x, y, z)) \
    X(diffuse_color, (double r, double g, double b), (r, g, b))
