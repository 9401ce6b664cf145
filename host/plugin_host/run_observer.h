#pragma once

#include <memory>

#include "command_line/options.h"
#include "render/camera.h"

// What follows a plugin-host run beside its trace, told of the run as it
// goes. This one follows nothing: a run without --gltf. The --gltf file's
// observer (gltf_observer.cpp) records what the plug-in draws and writes it.
class RunObserver {
  public:
    virtual ~RunObserver() = default;

    // Before the plug-in's first call.
    virtual void runStarts() {}
    // Before the plug-in draws the frame at host time t.
    virtual void frameStarts(double /*time*/) {}
    // After it drew it: throws std::runtime_error (one line) if the frame
    // holds what the observer's file cannot, so the run stops there.
    virtual void frameEnds() {}
    // After the last frame, seen by camera: writes the observer's files
    // under their temporary names.
    virtual void runEnds(const Camera& /*camera*/) {}
    // Gives those files their real names, once all the run's are written.
    virtual void commit() {}
    // Its lines of the run's report, after the run's own.
    virtual void report(int /*framesPlayed*/) const {}
};

// The run's observer: the --gltf file's, or one that follows nothing.
// Throws std::runtime_error (one line) for a --gltf file that cannot be
// written. A build without the bake (Windows: tinygltf has no MinGW build
// here) refuses --gltf on the command line and always gives the latter.
std::unique_ptr<RunObserver> runObserver(const Options& options);
