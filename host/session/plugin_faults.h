#pragma once

#include <cstddef>
#include <string>

// The plug-in runs inside the host's process, so its faults would be the
// host's: a crash, an abort, a floating-point trap or a call of exit() inside
// one of its calls would end the run with a bare signal, or with exit code 0
// as if it had gone well. With the handlers installed, each ends the run with
// one line naming the plug-in, the entry point and the frame, its unfinished
// files removed, and exit code 1. A stop signal (stop_signals.h) that comes
// while the plug-in is inside a call ends the run at once, the same way, as
// the call may never return; elsewhere it is left to the next frame boundary.
//
// The handlers only write(2) a line made beforehand of what is known, call
// the program's async-signal-safe removal of its unfinished files and _exit.
// A fault outside the plug-in's calls, or on another thread than the one
// inside the call, is the host's own: its files are removed and it ends as
// it would without the handlers (a core, a sanitizer's report).

// Installs the handlers, once, early in main. program names the line
// ("plugin-host"), outcome ends it ("no file written or changed"), and
// removeUnfinished, which must be async-signal-safe, removes the run's
// unfinished files.
void catchPluginFaults(const char* program, const char* outcome, void (*removeUnfinished)());

// A call into the plug-in in progress, what a fault is blamed on: a few
// stores, cheap enough for every call. entryPoint must outlive the call (a
// string constant); frame is the frame's number, or -1 for a start-up call.
// Throws StopRequested, calling nothing, if a stop signal has come already.
class PluginCall {
  public:
    PluginCall(const char* entryPoint, int frame);
    ~PluginCall();
    PluginCall(const PluginCall&) = delete;
    PluginCall& operator=(const PluginCall&) = delete;

  protected:
    // The load of the plug-in, in which its constructors run.
    PluginCall();

  private:
    const char* outerEntryPoint_;
    int outerFrame_;
    bool outerInside_;
};

// The system loader's load of a plug-in file, also a call of the plug-in:
// names the file (shownAs) in every later line, and removes the private copy
// being loaded (loadedPath, when it is not shownAs) if the load ends the run.
class PluginLoad : public PluginCall {
  public:
    PluginLoad(const std::string& shownAs, const std::string& loadedPath);
    ~PluginLoad();
};

// Rethrows the exception being handled, which left the plug-in's entry point,
// as std::runtime_error naming the plug-in, the entry point and the frame.
[[noreturn]] void throwEscapedException(const char* entryPoint, int frame);

// "plug-in 'FILE'": the plug-in as the lines name it.
std::string pluginNamed();

// For the stop signals' handler: ends the run at once if the plug-in is
// inside a call; returns otherwise. Async-signal-safe.
void stopNowIfInsidePluginCall(int signal);

// The buffer getExportModelName writes the model name into: kSize zero
// bytes, right before a page no one may touch, so that a name written past
// its end faults at once, inside the call, and is named as such.
class ModelNameBuffer {
  public:
    static constexpr std::size_t kSize = 256;

    ModelNameBuffer();
    ~ModelNameBuffer();
    ModelNameBuffer(const ModelNameBuffer&) = delete;
    ModelNameBuffer& operator=(const ModelNameBuffer&) = delete;

    char* data() { return data_; }
    // What was written, up to its zero or the buffer's end.
    std::string name() const;

  private:
    void* mapping_ = nullptr;
    char* data_ = nullptr;
};
