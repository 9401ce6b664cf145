#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "plugin_library.h"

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
// One trace per process: the hooks reach it through a process-wide pointer.
class BoundaryTrace {
  public:
    // Throws std::runtime_error when a file cannot be opened or the replay
    // trace cannot be read.
    BoundaryTrace(const std::string& path, const std::string& replayPath);
    ~BoundaryTrace();
    BoundaryTrace(const BoundaryTrace&) = delete;
    BoundaryTrace& operator=(const BoundaryTrace&) = delete;

    // The plug-in's entry points, traced; the callback table handed to
    // patchControl is traced too.
    PluginEntryPoints wrap(const PluginEntryPoints& plugin);

    // Writes the closing line and closes the file; throws if the trace could
    // not be written or a replay went wrong.
    void finish();

    // What the OpenGL and drawing-library hooks use.

    // True while a call the plug-in makes is to be recorded.
    static bool recording();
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
    struct RecordedInput {
        std::string request;
        std::vector<double> values;
        int line;
    };

    void fail(const std::string& message);

    // The one trace of the process, which the hooks reach.
    static BoundaryTrace* active_;

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string line_;
    bool replaying_ = false;
    std::vector<RecordedInput> replay_;
    std::size_t nextReplay_ = 0;
    std::string replayPath_;
    std::string error_;
    int exportDepth_ = 0;
    int libraryDepth_ = 0;
    PluginEntryPoints plugin_;

    friend struct TracedEntryPoints;
};

// The platform part: makes the plug-in's OpenGL and drawing-library calls
// reach the hooks. moduleHandle is the loaded plug-in. Throws
// std::runtime_error if the plug-in imports such a function that has no hook.
void installBoundaryHooks(void* moduleHandle);

// The blank-separated words of a trace line.
std::vector<std::string> traceWords(const std::string& line);
