// A plug-in that draws one triangle a frame, with a vertex that is not a
// number once the clock has moved: what a file of finite numbers cannot hold.

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
double (*getTime)() = nullptr;
}

FIXTURE_EXPORT void getExportModelName(char* buffer) {
    std::strcpy(buffer, "nan drawer");
}

FIXTURE_EXPORT void patchControl(void*, void*, void*, void*, void*, void*, void*, double (*time)(),
                                 void*, void*) {
    getTime = time;
}

FIXTURE_EXPORT void assignID(int) {}

FIXTURE_EXPORT bool init() {
    return true;
}

FIXTURE_EXPORT void redraw_driver(int, int) {
    const double x = getTime() > 0 ? NAN : 0.0;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBegin(GL_TRIANGLES);
    glVertex3d(x, 0, -20);
    glVertex3d(1, 0, -20);
    glVertex3d(0, 1, -20);
    glEnd();
}
