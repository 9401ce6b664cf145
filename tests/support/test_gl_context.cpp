#include "test_gl_context.h"

// Builds the context lazily and keeps it until the program exits.
OffscreenContext& testGlContext(int width, int height) {
    static OffscreenContext context(width, height);
    return context;
}
