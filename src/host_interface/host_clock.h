#pragma once

// The host clock as read in the current frame. The frame driver writes it
// once per frame; the renderer reads it to move the block on.
extern double currentTime;
