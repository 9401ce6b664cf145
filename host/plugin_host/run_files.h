#pragma once

#include <string>

#include "command_line/options.h"

// The files of a plugin-host run: their names, and what is checked of them
// before the plug-in is loaded and the first output file is touched.

// frame-NNNN.png, the name of frame's picture under --png-frames.
std::string frameFileName(int frame);

// "1 frame", "2 frames".
std::string frameCount(int frames);

// Throws std::runtime_error naming the user's file and what is wrong: a trace
// or fingerprints file that is a directory, a trace that is the replayed
// trace (also through a link), a fingerprints file that is either, frame
// files of an earlier, longer run that would pass for this one's.
void checkFiles(const Options& options);
