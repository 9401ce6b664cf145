#pragma once

#include <array>

#include "render/camera.h"

// The host's OpenGL state for every frame the plug-in draws, whatever the
// framebuffer. The headless renderer and the viewer both set it here, so the
// same frame gives the same pixels in both.

// The picture's background, and the light of the whole scene that lights
// every face, whatever it turns to (OpenGL's light-model ambient), in RGBA.
inline constexpr std::array<float, 4> kBackground = {0.94f, 0.94f, 0.92f, 1.0f};
inline constexpr std::array<float, 4> kSceneAmbient = {0.8f, 0.8f, 0.8f, 1.0f};

// Frames are drawn at this many times the picture's size and averaged down,
// which smooths the edges of the ball's flat faces.
int supersamplingFor(int width, int height);

// Clears the bound framebuffer of pixelWidth x pixelHeight and sets the
// camera, the depth test and the lighting model the plug-in draws with.
void prepareFrame(const Camera& camera, int pixelWidth, int pixelHeight);
