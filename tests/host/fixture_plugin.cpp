// A stand-in plug-in for the host's tests. It prints every call it receives
// on stdout, lines starting "fixture: ", with what it reads back from the
// host. Built several times: FIXTURE_WITHOUT_<export> leaves that entry point
// out, FIXTURE_INIT_FAILS makes init give false, and FIXTURE_<FAULT> makes
// it fail as a plug-in may: CRASHES (a bad memory access in frame 2),
// ABORTS (in init), TRAPS (a floating-point trap in frame 1), EXITS (exit(0)
// in frame 1), HANGS (never returns from frame 2), THROWS (an exception out
// of frame 1), OVERRUNS (a model name of 4000 bytes), and SLOW takes a tenth
// of a second per frame.

#include <GL/gl.h>
#include <fenv.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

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
#ifdef FIXTURE_OVERRUNS
    std::memset(buffer, 'n', 4000);
    buffer[3999] = '\0';
#else
    std::strcpy(buffer, "recorder");
#endif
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
#ifdef FIXTURE_ABORTS
    std::abort();
#endif
#ifdef FIXTURE_INIT_FAILS
    return false;
#else
    return true;
#endif
}
#endif

#ifndef FIXTURE_WITHOUT_redraw_driver
FIXTURE_EXPORT void redraw_driver(int id, int second) {
    std::printf("fixture: redraw_driver id=%d t=%g speed=%g two words=%g %s\n", id, getTime(),
                getControlValue(id, 1), getControlValue(id, 2), glState());
    // The host passes the frame's number as the second argument.
    [[maybe_unused]] const int frame = second;
#ifdef FIXTURE_CRASHES
    if (frame == 2) {
        volatile std::uintptr_t nowhere = 8;  // an address no process maps
        *reinterpret_cast<volatile int*>(nowhere) = 1;
    }
#endif
#ifdef FIXTURE_TRAPS
    if (frame == 1) {
        feenableexcept(FE_DIVBYZERO);
        volatile double zero = 0;
        volatile double quotient = 1 / zero;
        (void)quotient;
    }
#endif
#ifdef FIXTURE_EXITS
    if (frame == 1) {
        std::exit(0);
    }
#endif
#ifdef FIXTURE_HANGS
    if (frame == 2) {
        const char said[] = "fixture: hanging\n";  // unbuffered, for the test that waits for it
        (void)!write(STDOUT_FILENO, said, sizeof said - 1);
        for (volatile bool forever = true; forever;) {
        }
    }
#endif
#ifdef FIXTURE_THROWS
    if (frame == 1) {
        throw std::out_of_range("the fixture's frame 1");
    }
#endif
#ifdef FIXTURE_SLOW
    usleep(100 * 1000);
#endif
}
#endif
