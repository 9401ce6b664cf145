#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "session/plugin_library.h"
#include "trace/divergence_watch.h"
#include "trace/frame_fingerprint.h"
#include "trace/replay_trace.h"

// A record of everything a plug-in does through its boundary, one line per
// event: each call of an entry point and its return, each callback the
// plug-in makes (control registrations, control and clock reads) and each
// OpenGL and drawing-library call it makes, with every number written
// exactly (floats as hexFloat). The text is the same on every platform, so
// two runs compare with diff. Only what happens inside an entry point is
// recorded, and nothing that the drawing library itself does.
//
// With a replay trace, every input the plug-in asks for (the clock, control
// values, matrices read back from OpenGL) is answered from that trace, in
// its order, instead of by the host or OpenGL: the plug-in's own arithmetic
// can then be compared on a platform whose OpenGL rounds differently. An
// input request that the replay trace does not have next is an error.
//
// Without a file it records nothing, but its hooks still see every call: a
// host program keeps one in every run for the divergence watch and for the
// clock the plug-in read.
//
// It can also fingerprint every frame (frame_fingerprint.h): the lines the
// trace would write, folded into one number a frame, with or without a trace
// file, which is then byte for byte the same.
//
// One trace per process: the hooks reach it through a process-wide pointer.
class BoundaryTrace {
  public:
    // program names the watch's warnings.
    explicit BoundaryTrace(const char* program);
    ~BoundaryTrace();
    BoundaryTrace(const BoundaryTrace&) = delete;
    BoundaryTrace& operator=(const BoundaryTrace&) = delete;

    // Answers the plug-in's inputs from the trace at path, checked whole
    // first; throws std::runtime_error for one that is unreadable or bad.
    void replayFrom(const std::string& path);
    // The frames of the replayed trace (0 without one).
    int replayFrames() const { return replay_ ? replay_->frames() : 0; }
    // Its clock's step between its first two frames, or nan.
    double replayStep() const { return replay_ ? replay_->firstStep() : std::nan(""); }

    // Records into the file at path, which the user knows as shownPath;
    // throws std::runtime_error (naming shownPath and the reason) if it
    // cannot be made.
    void recordInto(const std::string& path, const std::string& shownPath);

    // Fingerprints every frame; frameFingerprint() gives the last one's.
    void fingerprintFrames() { fingerprinting_ = true; }
    // The same, each frame's also written into the file at path (known to
    // the user as shownPath) as a line: the frame's number (redraw_driver's
    // second argument), a space, 16 hex digits. Throws std::runtime_error
    // (naming shownPath and the reason) if it cannot be made.
    void fingerprintsInto(const std::string& path, const std::string& shownPath);
    // The fingerprint of the last frame played; that of no call before one.
    std::uint64_t frameFingerprint() const { return frameFingerprint_; }

    // The plug-in's entry points, traced; the callback table handed to
    // patchControl is traced too.
    PluginEntryPoints wrap(const PluginEntryPoints& plugin);

    // Writes the closing line and closes the files; throws if one could not
    // be written or a replay went wrong. replayedAll: every frame of the
    // replayed trace was played, so each of its inputs must have been asked for.
    void finish(bool replayedAll = true);

    // The clock the plug-in read during the last frame, or nan if it read none.
    double frameClock() const { return frameClock_; }

    DivergenceWatch& divergenceWatch() { return watch_; }

    // What the OpenGL and drawing-library hooks use.

    // True while a call the plug-in makes is to be seen: inside an entry
    // point and not inside the drawing library.
    static bool watching() {
        return active_ != nullptr && active_->exportDepth_ > 0 && active_->libraryDepth_ == 0;
    }
    // True while such a call is also to be written.
    static bool recording() { return watching() && writing(); }
    // True while the plug-in's inputs are written or replayed.
    static bool takingInputs() {
        return active_ != nullptr && (writing() || active_->replay_ != nullptr);
    }
    // A vertex the plug-in draws, for the divergence watch.
    static void vertex(double x, double y, double z) { active_->watch_.vertex(x, y, z); }
    // The line being written: the hooks add the call's name and arguments.
    static void begin(const char* name);
    static void addInteger(long long value);
    static void addEnum(unsigned value);
    static void addReal(double value);
    static void addText(const char* text);
    static void end();
    // An input the plug-in asks for: request is its line up to the values
    // ("glGetFloatv 0xba6"). In replay, values are overwritten with the
    // recorded ones. The line is recorded with the values given back.
    static void input(const std::string& request, double* values, int count);
    // Around a drawing-library call: what the library does is not the plug-in's.
    static void enterLibrary();
    static void leaveLibrary();

  private:
    // True while lines are made: for the file or the fingerprints.
    static bool writing() {
        return active_ != nullptr && (active_->file_ != nullptr || active_->fingerprinting_);
    }
    // A whole line, its newline included, into the file and the fingerprint.
    void writeLine(const std::string& line);
    void fail(const std::string& message);
    // Around the lines of a redraw_driver call, frame its second argument.
    void startFrame();
    void endFrame(int frame);

    // The one trace of the process, which the hooks reach.
    static BoundaryTrace* active_;

    std::FILE* file_ = nullptr;
    std::string shownPath_;
    bool fingerprinting_ = false;
    FrameFingerprint fingerprint_;
    std::uint64_t frameFingerprint_ = FrameFingerprint().value();
    std::FILE* fingerprintFile_ = nullptr;
    std::string fingerprintsShownPath_;
    std::string line_;
    std::unique_ptr<ReplayTrace> replay_;
    ReplayTrace::Input recorded_;
    std::string error_;
    int exportDepth_ = 0;
    int libraryDepth_ = 0;
    double frameClock_;
    DivergenceWatch watch_;
    PluginEntryPoints plugin_;

    friend struct TracedEntryPoints;
};

// The platform part: makes the plug-in's OpenGL and drawing-library calls
// reach the hooks. moduleHandle is the loaded plug-in. Throws
// std::runtime_error if the plug-in imports such a function that has no hook.
void installBoundaryHooks(void* moduleHandle);

// The blank-separated words of a trace line.
std::vector<std::string> traceWords(const std::string& line);
