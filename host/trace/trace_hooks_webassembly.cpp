// In WebAssembly the OpenGL and drawing-library functions are the module's
// imports, answered by the page's JavaScript. Linked into the module beside
// the plug-in, these definitions take the plug-in's calls, and the host's own
// (never recorded: recording happens only inside an entry point), and pass
// them on to the page's functions, imported as page_NAME (web/host_imports.js).

#include "trace/boundary_trace.h"
#include "trace/traced_calls.h"

extern "C" {
#define TRACED_PAGE_FUNCTION(name, parameters, arguments) void page_##name parameters;
TRACED_OPENGL_FUNCTIONS(TRACED_PAGE_FUNCTION)
TRACED_DRAWING_LIBRARY_FUNCTIONS(TRACED_PAGE_FUNCTION)
#undef TRACED_PAGE_FUNCTION
}

void installBoundaryHooks(void* /*moduleHandle: the plug-in is linked in*/) {
#define TRACED_TO_PAGE(name, parameters, arguments) realCalls.name = page_##name;
    TRACED_OPENGL_FUNCTIONS(TRACED_TO_PAGE)
    TRACED_DRAWING_LIBRARY_FUNCTIONS(TRACED_TO_PAGE)
#undef TRACED_TO_PAGE
}

#define TRACED_HOOK(name, parameters, arguments) \
    extern "C" void name parameters {            \
        traced::name arguments;                  \
    }
TRACED_OPENGL_FUNCTIONS(TRACED_HOOK)
TRACED_DRAWING_LIBRARY_FUNCTIONS(TRACED_HOOK)
#undef TRACED_HOOK
