#pragma once

#include "command_line/options.h"
#include "plugin_host/run_files.h"
#include "session/plugin_entry_points.h"
#include "trace/boundary_trace.h"

// A plugin-host run's boundary trace. Every run has one: its hooks watch what
// the plug-in draws even when no trace is written. With --replay it answers
// the plug-in's inputs from the replayed trace; with --trace it writes the
// trace file and with --fingerprints the frames' fingerprints, two of the
// run's files.
class RunTrace {
  public:
    RunTrace() : trace_("plugin-host") {}

    // With --replay: reads the replayed trace, whose frames (unless --frames
    // asks for fewer) and clock step become the run's. Throws
    // std::runtime_error for a trace that is bad, too short or empty.
    void replay(Options& options);
    // With --trace, --fingerprints: starts the files under their staging names.
    void record(const Options& options, RunFiles& files);

    PluginEntryPoints wrap(const PluginEntryPoints& plugin) { return trace_.wrap(plugin); }
    const BoundaryTrace& boundary() const { return trace_; }

    // After the run's frames: closes the files, if any are written; throws
    // if one could not be written or the replay went wrong.
    void finish();
    // The same when no frame was played (--list-controls): the inputs left
    // in the replayed trace are no error.
    void finishWithoutFrames();

  private:
    BoundaryTrace trace_;
    bool replayedAll_ = true;  // the run plays every frame of the replayed trace
};
