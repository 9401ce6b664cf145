#pragma once

#include <memory>
#include <string>

#include "session/host_session.h"
#include "session/plugin_library.h"
#include "session/timeline.h"
#include "trace/boundary_trace.h"

// The plug-in as the viewer plays it: its library, the host session serving
// it and the timeline. The plug-in keeps process-wide state and has no reset,
// so a restart loads a fresh copy of the library file, whose statics start
// anew, runs the start-up calls again in the host's order, and keeps the
// user's control values. Every library loaded stays loaded: the plug-in's
// state lives until the process ends, as the plug-in expects.
//
// The plug-in's calls come from start() and restart(), which need the OpenGL
// context current, as a host has it.
class LivePlugin {
  public:
    // Loads the library; throws std::runtime_error as plugin-host does for a
    // missing plug-in or entry point.
    LivePlugin(const std::string& path, double step);

    // The start-up calls in the host's order; throws if init fails.
    void start();

    HostSession& session() { return *session_; }
    const HostSession& session() const { return *session_; }
    Timeline& timeline() { return timeline_; }
    const Timeline& timeline() const { return timeline_; }

    // One call of the plug-in's frame at the timeline's current frame.
    void drawFrame() { session_->drawFrame(timeline_.time(), timeline_.frame()); }

    // Back to frame 0 with a fresh copy of the library, started. If the copy
    // cannot be loaded the running one is kept; the error is thrown either way.
    void restart();

  private:
    // Writes nothing: its hooks watch what the plug-in draws for divergence.
    BoundaryTrace watch_{"plugin-viewer"};
    std::string path_;
    std::unique_ptr<PluginLibrary> library_;
    std::unique_ptr<HostSession> session_;
    Timeline timeline_;
};
