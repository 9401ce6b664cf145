#pragma once

#include <memory>
#include <string>
#include <utility>

#include "host_interface/control_id.h"
#include "session/plugin_library.h"

// A host of the built module as a real host has it: loaded by the host's loader and
// called only through its five exports. The control values are the registered
// defaults (the default story, rigidity on); the clock is the benchmark's.
// Each load is a fresh one: unload() closes the library and checks that it has
// really gone, so the next load() starts from the library's load-time state.
class ExportHost {
  public:
    static constexpr int kModelId = 3;

    explicit ExportHost(std::string modulePath) : path_(std::move(modulePath)) {}
    ~ExportHost() { unload(); }
    ExportHost(const ExportHost&) = delete;
    ExportHost& operator=(const ExportHost&) = delete;

    // dlopen, the callback table, the model id and init, as a host does once
    // per load. Aborts, saying why, if any of it fails.
    void load();
    void unload();

    // One redraw_driver call at host time t.
    void redrawAt(double t) {
        clock = t;
        library_->entry().redraw_driver(kModelId, 0);
    }

    const std::string& path() const { return path_; }

    static double controls[kControlCount + 1];  // by control id; slot 0 unused
    static double clock;

  private:
    static void addControl(int id, const char* label, float minimum, float maximum, float step,
                           float defaultValue);
    static double getControlValue(int modelId, int controlId);
    static double getTime() { return clock; }
    static void unused(int, int) {}

    std::string path_;
    std::unique_ptr<PluginLibrary> library_;
};

// Whether the preloaded OpenGL stand-in (stub_gl.so or stub_gl_record.so)
// answers the plug-in's OpenGL calls; if not, they go to the system's OpenGL.
bool stubGlLoaded();
// The recording stand-in's count of calls and digest of their arguments;
// -1 and 0 unless it is loaded.
long long stubGlCalls();
unsigned long long stubGlDigest();
