#pragma once

// The OpenGL and drawing-library functions a plug-in may call
// (traced_functions.h), as hooks that record the call in the boundary trace
// and then call the real function. The platform part (installBoundaryHooks)
// routes the plug-in's calls here and fills realCalls.

#if defined(_WIN32)
#include <windows.h>
#endif
#include <GL/gl.h>

#include "trace/traced_functions.h"

struct RealCalls {
#define TRACED_REAL_OPENGL(name, parameters, arguments) void(APIENTRY * name) parameters = nullptr;
#define TRACED_REAL_LIBRARY(name, parameters, arguments) void(*name) parameters = nullptr;
    TRACED_OPENGL_FUNCTIONS(TRACED_REAL_OPENGL)
    TRACED_DRAWING_LIBRARY_FUNCTIONS(TRACED_REAL_LIBRARY)
#undef TRACED_REAL_OPENGL
#undef TRACED_REAL_LIBRARY
};

extern RealCalls realCalls;

// How many values glGetFloatv gives back for name, of those a plug-in reads.
int readBackValueCount(unsigned name);

// Makes every hooked call go nowhere: for a replay without OpenGL, where
// whatever the plug-in reads back comes from the replayed trace anyway.
void callNothing();

namespace traced {
#define TRACED_DECLARE_OPENGL(name, parameters, arguments) void APIENTRY name parameters;
#define TRACED_DECLARE_LIBRARY(name, parameters, arguments) void name parameters;
TRACED_OPENGL_FUNCTIONS(TRACED_DECLARE_OPENGL)
TRACED_DRAWING_LIBRARY_FUNCTIONS(TRACED_DECLARE_LIBRARY)
#undef TRACED_DECLARE_OPENGL
#undef TRACED_DECLARE_LIBRARY
}  // namespace traced
