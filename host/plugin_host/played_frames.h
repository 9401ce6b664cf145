#pragma once

#include "command_line/options.h"
#include "plugin_host/run_files.h"
#include "plugin_host/run_observer.h"
#include "render/frame_renderer.h"
#include "session/host_session.h"
#include "trace/boundary_trace.h"

// The frames of a plugin-host run, played from --start by --step.

// The clock the plug-in read in the frames played: with a replay that is
// the replayed trace's, not the host's.
struct ClockSeen {
    double first = 0, last = 0;

    void frame(int number, double hostTime, const BoundaryTrace& trace);
};

// Plays every frame into the staged files: the GIF and any frame PNGs as they
// come, the contact sheet once its frames are all in. An error names the
// files by their real names.
ClockSeen renderFrames(const Options& options, FrameRenderer& renderer, HostSession& session,
                       const BoundaryTrace& trace, RunFiles& files, RunObserver& observer);

// The frames with every input of the plug-in from the replayed trace and
// its calls going nowhere: all it does is in the trace.
ClockSeen playWithoutRendering(const Options& options, HostSession& session,
                               const BoundaryTrace& trace, RunObserver& observer);
