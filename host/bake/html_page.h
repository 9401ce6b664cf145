#pragma once

#include <string>

#include "bake/draw_recording.h"
#include "bake/glb.h"

// The recording as one self-contained web page that plays it in a browser
// opened from the file, with no network and no server: glb (the recording's
// own, glbOf) inside it in base64, three.js inside its script, and a player
// (page/player.js) that plays the frames at the host's times, with play and
// pause, a frame slider, orbiting and a way back to the host's camera.
// PAGE.html#frame=N opens paused at frame N through the host's camera.
std::string htmlPage(const DrawRecording& recording, const Glb& glb);
