#include "tarvik.h"

#include <GL/gl.h>

extern "C" void __cdecl diffuse_color(double r, double g, double b) {
    const GLfloat colour[4] = {static_cast<GLfloat>(r), static_cast<GLfloat>(g),
                               static_cast<GLfloat>(b), 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colour);
}

namespace {

struct Face {
    GLfloat normal[3];
    int corners[4];  // indices into the unit cube's corners, counter-clockwise from outside
};

// Corner c of the unit cube is (c & 1, (c >> 1) & 1, (c >> 2) & 1).
constexpr Face kFaces[6] = {
    {{-1, 0, 0}, {0, 4, 6, 2}}, {{1, 0, 0}, {1, 3, 7, 5}},  {{0, -1, 0}, {0, 1, 5, 4}},
    {{0, 1, 0}, {2, 6, 7, 3}},  {{0, 0, -1}, {0, 2, 3, 1}}, {{0, 0, 1}, {4, 5, 7, 6}},
};

}  // namespace

extern "C" void __cdecl box(double x, double y, double z) {
    glBegin(GL_QUADS);
    for (const Face& face : kFaces) {
        glNormal3fv(face.normal);
        for (int c : face.corners) {
            glVertex3d((c & 1) ? x : 0.0, ((c >> 1) & 1) ? y : 0.0, ((c >> 2) & 1) ? z : 0.0);
        }
    }
    glEnd();
}
