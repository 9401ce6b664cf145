#pragma once

// Our stand-in for the host's drawing library. Both functions draw with
// fixed-function OpenGL into whatever context is current.

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32) && defined(TARVIK_BUILDING)
#define TARVIK_API __declspec(dllexport)
#elif defined(_WIN32)
#define TARVIK_API __declspec(dllimport)
#elif defined(TARVIK_BUILDING)
#define TARVIK_API __attribute__((visibility("default")))
#else
#define TARVIK_API
#endif

// The host calls with the C calling convention, in which the caller removes
// the arguments; spelled out for x86 Windows, where there are others.
#if !defined(_WIN32) && !defined(__cdecl)
#define __cdecl
#endif

// Sets the diffuse material colour (front and back faces, alpha 1) of what is
// drawn next.
TARVIK_API void __cdecl diffuse_color(double r, double g, double b);

// Draws a solid box of extents x, y, z in the current model-view frame, with
// outward normals. The box is anchored at a corner: it spans 0..x, 0..y and
// 0..z along the frame's axes, so its leading x face lies at x.
TARVIK_API void __cdecl box(double x, double y, double z);

#ifdef __cplusplus
}
#endif
