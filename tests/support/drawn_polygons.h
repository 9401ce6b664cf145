#pragma once

// What a frame sends to OpenGL, seen through OpenGL's feedback mode under the
// tests' orthographic view: the polygons in the order they were sent.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

#include "math/vec3.h"

// The view spans -10..10 in x and y of the eye's frame.
constexpr double kTestViewHalfWidth = 10.0;

// Sets the view and leaves the identity as model-view matrix, in model-view mode.
inline void useTestView() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kTestViewHalfWidth, kTestViewHalfWidth, -kTestViewHalfWidth, kTestViewHalfWidth, 0.1,
            100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

struct DrawnPolygon {
    std::vector<Vec3> eye;     // vertices back in eye coordinates (x and y; z is left 0)
    std::vector<Vec3> colour;  // the lit red, green and blue of each vertex
};

// Runs a frame in feedback mode and returns the polygons it sent, in order.
inline std::vector<DrawnPolygon> drawnPolygons(const std::function<void()>& frame) {
    static std::vector<GLfloat> buffer(1 << 16);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    frame();
    const GLint count = glRenderMode(GL_RENDER);
    EXPECT_GE(count, 0) << "feedback buffer overflow";
    auto toEye = [](GLfloat window, GLint origin, GLint size) {
        return ((window - origin) / (size / 2.0) - 1.0) * kTestViewHalfWidth;
    };
    std::vector<DrawnPolygon> polygons;
    for (GLint i = 0; i < count;) {
        const auto token = static_cast<GLint>(buffer[i++]);
        if (token == GL_POLYGON_TOKEN) {
            const auto n = static_cast<GLint>(buffer[i++]);
            DrawnPolygon polygon;
            for (GLint v = 0; v < n; ++v, i += 7) {
                polygon.eye.push_back(Vec3(toEye(buffer[i], viewport[0], viewport[2]),
                                           toEye(buffer[i + 1], viewport[1], viewport[3]), 0.0));
                polygon.colour.push_back(Vec3(buffer[i + 3], buffer[i + 4], buffer[i + 5]));
            }
            polygons.push_back(polygon);
        } else {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
    }
    return polygons;
}

struct SpanInX {
    double left = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
};

// The x range that the polygons from the given one on cover: the block's,
// since the ball's 20 faces come first.
inline SpanInX spanInX(const std::vector<DrawnPolygon>& polygons, std::size_t first) {
    SpanInX span;
    for (std::size_t i = first; i < polygons.size(); ++i) {
        for (const Vec3& v : polygons[i].eye) {
            span.left = std::min(span.left, v.x);
            span.right = std::max(span.right, v.x);
        }
    }
    return span;
}
