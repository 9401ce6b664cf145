// A stand-in plug-in for the host's tests. It prints every call it receives
// on stdout, lines starting "fixture: ", with what it reads back from the
// host. Built several times: FIXTURE_WITHOUT_<export> leaves that entry point
// out, FIXTURE_INIT_FAILS makes init give false.

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using AddControlFn = void (*)(int, const char*, float, float, float, float);
using GetControlValueFn = double (*)(int, int);
using GetTimeFn = double (*)();
using ModelCallbackFn = void (*)(int, int);

AddControlFn addControl = nullptr;
GetControlValueFn getControlValue = nullptr;
GetTimeFn getTime = nullptr;
ModelCallbackFn otherSlots[3] = {};

// Whether the host has an OpenGL context current.
const char* glState() {
    return glGetString(GL_VERSION) != nullptr ? "gl" : "no-gl";
}

}  // namespace

#ifndef FIXTURE_WITHOUT_getExportModelName
FIXTURE_EXPORT void getExportModelName(char* buffer) {
    std::printf("fixture: getExportModelName\n");
    std::strcpy(buffer, "recorder");
}
#endif

#ifndef FIXTURE_WITHOUT_patchControl
FIXTURE_EXPORT void patchControl(void*, AddControlFn add, void*, void*, GetControlValueFn get,
                                 ModelCallbackFn slot6, ModelCallbackFn slot7, GetTimeFn time,
                                 void*, ModelCallbackFn slot10) {
    std::printf("fixture: patchControl\n");
    addControl = add;
    getControlValue = get;
    getTime = time;
    otherSlots[0] = slot6;
    otherSlots[1] = slot7;
    otherSlots[2] = slot10;
}
#endif

#ifndef FIXTURE_WITHOUT_assignID
FIXTURE_EXPORT void assignID(int id) {
    std::printf("fixture: assignID %d\n", id);
}
#endif

#ifndef FIXTURE_WITHOUT_init
FIXTURE_EXPORT bool init() {
    std::printf("fixture: init %s\n", glState());
    addControl(1, "speed", 0, 10, 0.5f, 2);
    addControl(2, "two words", -1, 1, 0.1f, 0.25f);
    // The slots a plug-in has no use for must still be safe to call.
    for (ModelCallbackFn slot : otherSlots) {
        slot(0, 0);
    }
#ifdef FIXTURE_INIT_FAILS
    return false;
#else
    return true;
#endif
}
#endif

#ifndef FIXTURE_WITHOUT_redraw_driver
FIXTURE_EXPORT void redraw_driver(int id, int /*second*/) {
    std::printf("fixture: redraw_driver id=%d t=%g speed=%g two words=%g %s\n", id, getTime(),
                getControlValue(id, 1), getControlValue(id, 2), glState());
}
#endif
