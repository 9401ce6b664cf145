#pragma once

// Something that follows the plug-in's OpenGL and drawing-library calls as
// they pass, beside the trace: the glTF bake's recorder. One member a
// traced function (traced_functions.h), each ignoring its call unless
// overridden; the values are those the plug-in passes, and for a call that
// reads back, those it got. The hooks call the observer for the calls the
// boundary trace sees (BoundaryTrace::watching): the plug-in's own, inside an
// entry point, not what the drawing library does in OpenGL.

#if defined(_WIN32)
#include <windows.h>
#endif
#include <GL/gl.h>

#include "trace/traced_functions.h"

class BoundaryObserver {
  public:
    virtual ~BoundaryObserver() = default;

#define TRACED_OBSERVE(name, parameters, arguments) \
    virtual void name parameters {                  \
        ignore arguments;                           \
    }
    TRACED_OPENGL_FUNCTIONS(TRACED_OBSERVE)
    TRACED_DRAWING_LIBRARY_FUNCTIONS(TRACED_OBSERVE)
#undef TRACED_OBSERVE

  private:
    template <typename... Arguments>
    static void ignore(const Arguments&...) {}
};

// The observer the hooks feed, or null. One per process, as the hooks are;
// a host program sets it while the bake's recorder follows the plug-in.
BoundaryObserver* boundaryObserver();
void setBoundaryObserver(BoundaryObserver* observer);
