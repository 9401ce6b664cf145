// A stand-in for the OpenGL calls that the plug-in and tarvik.so make, as
// cheap as they can be: preloaded (LD_PRELOAD) under the export benchmarks,
// it takes the place of the system's OpenGL, so what they time is the
// plug-in's own work. No context is needed. It answers every call in the
// host's list of traced calls (traced_functions.h), and the few more that
// the drawing library makes.
//
// The model-view matrix that glGetFloatv gives is the one the plug-in's own
// calls make on an identity: the translation and the rotation since the last
// glPushMatrix, composed as Mesa composes them, so the story plays as it does
// on a real context (same phases, same wall contacts, the same bits). Built
// with ZORBEL_STUB_GL_RECORD it also counts the calls and folds every argument
// into a digest, to show that two builds of the plug-in draw the same bits;
// that costs time (even a counter is a chain of dependent additions through
// memory), so the timing runs use the build without it.

#include <GL/gl.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fnv1a.h"
#include "trace/traced_functions.h"

#define STUB_API extern "C" __attribute__((visibility("default")))

namespace {

#if defined(ZORBEL_STUB_GL_RECORD)
std::uint64_t calls = 0;
Fnv1a digest;  // as the story digests
void record(std::uint64_t word) {
    digest.add(word);
}
void record(double d) {
    record(std::isnan(d) ? std::uint64_t{0x7ff8000000000000ULL} : std::bit_cast<std::uint64_t>(d));
}
void call(std::uint64_t id) {
    ++calls;
    record(id);
}
#else
template <typename T>
void record(T) {}
void call(std::uint64_t) {}
#endif

// A light's or a material's four components.
void recordFour(const GLfloat* values) {
    for (int i = 0; i < 4; ++i) {
        record(static_cast<double>(values[i]));
    }
}

// The matrix since the last push: translate, then rotate (the plug-in's
// order), on the identity. Composing with the identity is exact, so the
// result is the rotation's 3 x 3 block and the translation.
float translation[3] = {0.0f, 0.0f, 0.0f};
float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // column-major 3 x 3

// Mesa's glRotatef: sine and cosine in double, rounded to float; a zero angle
// changes nothing. Only the coordinate axes, the ones the plug-in uses; any
// other axis leaves the identity.
void setRotation(float angle, float x, float y, float z) {
    static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(rotation, identity, sizeof rotation);
    if (angle == 0.0f) {
        return;
    }
    static float lastAngle = NAN;
    static float s = 0.0f;
    static float c = 1.0f;
    if (!(angle == lastAngle)) {
        s = static_cast<float>(std::sin(angle * M_PI / 180.0));
        c = static_cast<float>(std::cos(angle * M_PI / 180.0));
        lastAngle = angle;
    }
    // Element (row, column) at 3 * column + row.
    if (x != 0.0f && y == 0.0f && z == 0.0f) {
        const float sx = x < 0.0f ? -s : s;
        rotation[4] = c;
        rotation[8] = c;
        rotation[7] = -sx;
        rotation[5] = sx;
    } else if (x == 0.0f && y != 0.0f && z == 0.0f) {
        const float sy = y < 0.0f ? -s : s;
        rotation[0] = c;
        rotation[8] = c;
        rotation[6] = sy;
        rotation[2] = -sy;
    } else if (x == 0.0f && y == 0.0f && z != 0.0f) {
        const float sz = z < 0.0f ? -s : s;
        rotation[0] = c;
        rotation[4] = c;
        rotation[3] = -sz;
        rotation[1] = sz;
    }
}

}  // namespace

// Not part of OpenGL: whether this library answers the calls (its presence
// is the answer) and, in the recording build, how many it has answered and
// the digest of their arguments.
STUB_API int zorbelStubGl() {
    return 1;
}
#if defined(ZORBEL_STUB_GL_RECORD)
STUB_API std::uint64_t zorbelStubGlCalls() {
    return calls;
}
STUB_API std::uint64_t zorbelStubGlDigest() {
    return digest.value;
}
#endif

namespace {

// Every traced call gets an answer: by default it counts itself and records
// its arguments; the calls below the generic one answer as OpenGL would
// where the plug-in depends on it.
enum class Call {
    glMaterialfv,
    glNormal3fv,
    glFinish,
#define STUB_CALL(name, parameters, arguments) name,
    TRACED_OPENGL_FUNCTIONS(STUB_CALL)
#undef STUB_CALL
};

void call(Call which) {
    call(static_cast<std::uint64_t>(which) + 1);
}
void recordArgument(GLenum value) {
    record(std::uint64_t{value});
}
// For a float call added to the list; those there now answer on their own.
[[maybe_unused]] void recordArgument(GLfloat value) {
    record(static_cast<double>(value));
}
void recordArgument(GLdouble value) {
    record(value);
}
void recordArgument(const GLdouble* v) {
    record(v[0]);
    record(v[1]);
    record(v[2]);
}

template <Call which, typename... Arguments>
void answer(Arguments... arguments) {
    call(which);
    (recordArgument(arguments), ...);
}

template <>
void answer<Call::glLightfv>(GLenum light, GLenum name, const GLfloat* values) {
    call(Call::glLightfv);
    record(std::uint64_t{light});
    record(std::uint64_t{name});
    recordFour(values);
}
template <>
void answer<Call::glPushMatrix>() {
    call(Call::glPushMatrix);
    translation[0] = translation[1] = translation[2] = 0.0f;
    setRotation(0.0f, 0.0f, 0.0f, 0.0f);
}
template <>
void answer<Call::glTranslatef>(GLfloat x, GLfloat y, GLfloat z) {
    call(Call::glTranslatef);
    record(static_cast<double>(x));
    record(static_cast<double>(y));
    record(static_cast<double>(z));
    translation[0] = x;
    translation[1] = y;
    translation[2] = z;
}
template <>
void answer<Call::glRotatef>(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    call(Call::glRotatef);
    record(static_cast<double>(angle));
    record(static_cast<double>(x));
    record(static_cast<double>(y));
    record(static_cast<double>(z));
    setRotation(angle, x, y, z);
}
template <>
void answer<Call::glGetFloatv>(GLenum name, GLfloat* out) {
    call(Call::glGetFloatv);
    record(std::uint64_t{name});
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            out[4 * column + row] = rotation[3 * column + row];
        }
        out[4 * column + 3] = 0.0f;
    }
    out[12] = translation[0];
    out[13] = translation[1];
    out[14] = translation[2];
    out[15] = 1.0f;
}

}  // namespace

#define STUB_ANSWER(name, parameters, arguments) \
    STUB_API void name parameters {              \
        answer<Call::name> arguments;            \
    }
TRACED_OPENGL_FUNCTIONS(STUB_ANSWER)
#undef STUB_ANSWER

// Called by the drawing library, not by the plug-in.
STUB_API void glMaterialfv(GLenum face, GLenum name, const GLfloat* values) {
    call(Call::glMaterialfv);
    record(std::uint64_t{face});
    record(std::uint64_t{name});
    recordFour(values);
}
STUB_API void glNormal3fv(const GLfloat* v) {
    call(Call::glNormal3fv);
    record(static_cast<double>(v[0]));
    record(static_cast<double>(v[1]));
    record(static_cast<double>(v[2]));
}
// Not called by the plug-in; the linked benchmarks finish a frame with it.
STUB_API void glFinish() {
    call(Call::glFinish);
}
