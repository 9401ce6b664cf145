#pragma once

// One frame: when the host clock has moved on, let the controller act and make
// one Euler step of the elapsed time; then light and draw the scene.
void runFrame();
