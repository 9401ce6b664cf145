#include "trace/traced_calls.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "trace/boundary_observer.h"
#include "trace/boundary_trace.h"

RealCalls realCalls;

namespace {

BoundaryObserver* observer = nullptr;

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

// What a call records, by the types of its arguments: the generic form
// records each argument as it is; the overloads that follow are the calls
// whose pointer needs a count or whose values come back from OpenGL.
void record(GLenum value) {
    T::addEnum(value);
}
void record(GLfloat value) {
    T::addReal(value);
}
void record(GLdouble value) {
    T::addReal(value);
}
// The vector of a ...3dv call.
void record(const GLdouble* v) {
    for (int i = 0; i < 3; ++i) {
        T::addReal(v[i]);
    }
}

template <typename... Arguments>
void recordCall(const char* name, Arguments... arguments) {
    if (T::recording()) {
        T::begin(name);
        (record(arguments), ...);
        T::end();
    }
}
template <typename... Arguments>
void before(const char* name, Arguments... arguments) {
    recordCall(name, arguments...);
}

// glVertex3d, the one OpenGL call of three doubles: the divergence watch
// sees its vertex whether or not a trace is written.
void before(const char* name, GLdouble x, GLdouble y, GLdouble z) {
    if (T::watching()) {
        T::vertex(x, y, z);
        recordCall(name, x, y, z);
    }
}
template <typename... Arguments>
void after(const char*, Arguments...) {}

// The observer sees what the trace sees: the plug-in's own calls, inside an
// entry point and not inside the drawing library.
template <typename... Parameters, typename... Arguments>
void observe(void (BoundaryObserver::*call)(Parameters...), Arguments... arguments) {
    if (observer != nullptr && T::watching()) {
        (observer->*call)(arguments...);
    }
}

void before(const char* name, GLenum light, GLenum pname, const GLfloat* values) {
    if (T::recording()) {
        T::begin(name);
        T::addEnum(light);
        T::addEnum(pname);
        for (int i = 0; i < lightValueCount(pname); ++i) {
            T::addReal(values[i]);
        }
        T::end();
    }
}

// What OpenGL gives back is an input of the plug-in: in replay it comes from
// the replayed trace.
void before(const char*, GLenum, GLfloat*) {}
void after(const char* name, GLenum pname, GLfloat* values) {
    if (T::watching() && T::takingInputs()) {
        const int count = floatValueCount(pname);
        double asDouble[16];
        for (int i = 0; i < count; ++i) {
            asDouble[i] = values[i];
        }
        char request[32];
        std::snprintf(request, sizeof request, "%s 0x%x", name, pname);
        T::input(request, asDouble, count);
        for (int i = 0; i < count; ++i) {
            values[i] = static_cast<GLfloat>(asDouble[i]);
        }
    }
}

// The answers of a replay without OpenGL: nothing, and zeros for what is
// read back.
template <typename... Arguments>
void answerNothing(Arguments...) {}
void answerNothing(GLenum, GLfloat* values) {
    std::fill(values, values + floatValueCount(GL_MODELVIEW_MATRIX), 0.0f);
}

#define TRACED_NOTHING_OPENGL(name, parameters, arguments) \
    void APIENTRY nothing_##name parameters {              \
        answerNothing arguments;                           \
    }
#define TRACED_NOTHING_LIBRARY(name, parameters, arguments) \
    void nothing_##name parameters {                        \
        answerNothing arguments;                            \
    }
TRACED_OPENGL_FUNCTIONS(TRACED_NOTHING_OPENGL)
TRACED_DRAWING_LIBRARY_FUNCTIONS(TRACED_NOTHING_LIBRARY)
#undef TRACED_NOTHING_OPENGL
#undef TRACED_NOTHING_LIBRARY

}  // namespace

BoundaryObserver* boundaryObserver() {
    return observer;
}

void setBoundaryObserver(BoundaryObserver* newObserver) {
    observer = newObserver;
}

int readBackValueCount(unsigned name) {
    return floatValueCount(name);
}

void callNothing() {
#define TRACED_CALL_NOTHING(name, parameters, arguments) realCalls.name = nothing_##name;
    TRACED_OPENGL_FUNCTIONS(TRACED_CALL_NOTHING)
    TRACED_DRAWING_LIBRARY_FUNCTIONS(TRACED_CALL_NOTHING)
#undef TRACED_CALL_NOTHING
}

// The name ahead of the arguments, with a comma only where there are any.
#define TRACED_AFTER_NAME(...) __VA_OPT__(, ) __VA_ARGS__

namespace traced {

#define TRACED_DEFINE_OPENGL(name, parameters, arguments)             \
    void APIENTRY name parameters {                                   \
        before(#name TRACED_AFTER_NAME arguments);                    \
        realCalls.name arguments;                                     \
        after(#name TRACED_AFTER_NAME arguments);                     \
        observe(&BoundaryObserver::name TRACED_AFTER_NAME arguments); \
    }
// The drawing library's own OpenGL calls are not the plug-in's.
#define TRACED_DEFINE_LIBRARY(name, parameters, arguments)            \
    void name parameters {                                            \
        recordCall(#name TRACED_AFTER_NAME arguments);                \
        observe(&BoundaryObserver::name TRACED_AFTER_NAME arguments); \
        T::enterLibrary();                                            \
        realCalls.name arguments;                                     \
        T::leaveLibrary();                                            \
    }
TRACED_OPENGL_FUNCTIONS(TRACED_DEFINE_OPENGL)
TRACED_DRAWING_LIBRARY_FUNCTIONS(TRACED_DEFINE_LIBRARY)
#undef TRACED_DEFINE_OPENGL
#undef TRACED_DEFINE_LIBRARY

}  // namespace traced
