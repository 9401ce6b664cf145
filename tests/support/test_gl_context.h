#pragma once

#include "render/offscreen_context.h"

// The test binary's one headless OpenGL context, made (and made current) on
// the first call; later calls return it whatever size they ask for.
OffscreenContext& testGlContext(int width = 64, int height = 64);
