// Plug-ins that draw one triangle a frame, built twice:
//   FIXTURE_DRAWS_NAN      a vertex that is not a number once the clock has
//                          moved: what a file of finite numbers cannot hold;
//   FIXTURE_LIGHT_IN_INIT  the light set up once, in init, as OpenGL keeps it.

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
double (*getTime)() = nullptr;
}

FIXTURE_EXPORT void getExportModelName(char* buffer) {
    std::strcpy(buffer, "triangle");
}

FIXTURE_EXPORT void patchControl(void*, void*, void*, void*, void*, void*, void*, double (*time)(),
                                 void*, void*) {
    getTime = time;
}

FIXTURE_EXPORT void assignID(int) {}

FIXTURE_EXPORT bool init() {
#ifdef FIXTURE_LIGHT_IN_INIT
    const GLfloat position[4] = {0, 5, 0, 1};
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, position);
#endif
    return true;
}

FIXTURE_EXPORT void redraw_driver(int, int) {
#ifdef FIXTURE_DRAWS_NAN
    const double x = getTime() > 0 ? NAN : 0.0;
#else
    const double x = getTime();
#endif
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBegin(GL_TRIANGLES);
    glVertex3d(x, 0, -20);
    glVertex3d(1, 0, -20);
    glVertex3d(0, 1, -20);
    glEnd();
}
