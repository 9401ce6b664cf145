#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "command_line/options.h"
#include "plugin_host/run_files.h"
#include "render/camera.h"

// What follows a plugin-host run beside its trace, told of the run as it
// goes. This one follows nothing: a run without --gltf or --html. Their
// observer (gltf_observer.cpp) records what the plug-in draws and writes it.
class RunObserver {
  public:
    virtual ~RunObserver() = default;

    // Before the plug-in's first call.
    virtual void runStarts() {}
    // Before the plug-in draws the frame at host time t.
    virtual void frameStarts(double /*time*/) {}
    // After the last frame, seen by camera, of the model the plug-in named:
    // writes the observer's files, staged with the run's other files
    // (RunFiles), which names them.
    virtual void runEnds(const Camera& /*camera*/, const std::string& /*modelName*/) {}
    // Its lines of the run's report, after the run's own, to out.
    virtual void report(int /*framesPlayed*/, std::FILE* /*out*/) const {}
};

// The run's observer: the --gltf file's and --html page's, or one that
// follows nothing. Its files are among files, checked with them. A build
// without the bake (Windows: tinygltf has no MinGW build here) refuses both on
// the command line and always gives the latter.
std::unique_ptr<RunObserver> runObserver(const Options& options, RunFiles& files);
