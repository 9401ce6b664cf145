// On Linux plugin-host itself defines the OpenGL and drawing-library
// functions a plug-in calls and exports them (the dynamic-symbol list made from
// traced_functions.h), so the dynamic linker binds the plug-in's calls to these, ahead of libGL and
// the drawing library. Each forwards to the real function: OpenGL's is the next definition after
// the executable, the drawing library's the one in the library the plug-in brought in. They serve
// the host's own calls too, which are never recorded: recording happens only inside an entry point.

#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "trace/boundary_trace.h"
#include "trace/traced_calls.h"

namespace {

template <typename Function>
void next(Function& target, const char* name) {
    target = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    if (target == nullptr) {
        throw std::runtime_error(std::string("OpenGL has no function ") + name);
    }
}

const RealCalls& real() {
    static const bool resolved = [] {
#define TRACED_NEXT(name, parameters, arguments) next(realCalls.name, #name);
        TRACED_OPENGL_FUNCTIONS(TRACED_NEXT)
#undef TRACED_NEXT
        return true;
    }();
    (void)resolved;
    return realCalls;
}

// The drawing library is loaded by the plug-in, not by the host, and so is
// not in the global scope: it is found by its name among the loaded objects.
template <typename Function>
void drawingLibrary(Function& target, const char* name) {
    if (target == nullptr) {
        void* library = dlopen("tarvik.so", RTLD_LAZY | RTLD_NOLOAD);
        void* symbol = library != nullptr ? dlsym(library, name) : nullptr;
        if (symbol == nullptr) {
            throw std::runtime_error(std::string("no drawing library with ") + name + " is loaded");
        }
        target = reinterpret_cast<Function>(symbol);
    }
}

}  // namespace

void installBoundaryHooks(void* /*moduleHandle: bound by the dynamic linker*/) {
    real();
}

#define HOOK extern "C" __attribute__((visibility("default")))

#define TRACED_HOOK_OPENGL(name, parameters, arguments) \
    HOOK void name parameters {                         \
        real();                                         \
        traced::name arguments;                         \
    }
#define TRACED_HOOK_LIBRARY(name, parameters, arguments) \
    HOOK void name parameters {                          \
        drawingLibrary(realCalls.name, #name);           \
        traced::name arguments;                          \
    }
TRACED_OPENGL_FUNCTIONS(TRACED_HOOK_OPENGL)
TRACED_DRAWING_LIBRARY_FUNCTIONS(TRACED_HOOK_LIBRARY)
