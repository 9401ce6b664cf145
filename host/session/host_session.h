#pragma once

#include <string>
#include <vector>

#include "session/plugin_library.h"

// One registered control of the plug-in and its current value.
struct Control {
    int id = 0;
    std::string label;
    float minimum = 0, maximum = 0, step = 0, defaultValue = 0;
    double value = 0;  // the registered default until the user sets another

    bool inRange(double v) const { return v >= minimum && v <= maximum; }
};

// What the host keeps for its one plug-in: the model's controls and the
// animation clock, served to the plug-in through the callback table. The
// callbacks are plain C functions, so they reach the session through a
// process-wide pointer: the host plays one plug-in in one process.
class HostSession {
  public:
    static constexpr int kModelId = 1;

    // Runs the plug-in's start-up in the order it relies on: model name,
    // callback table, model id, init.
    explicit HostSession(const PluginEntryPoints& plugin);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    bool initSucceeded() const { return initSucceeded_; }
    const std::string& modelName() const { return modelName_; }
    const std::vector<Control>& controls() const { return controls_; }

    // Sets the first control registered under label; throws
    // std::runtime_error for a label the plug-in did not register. Returns
    // the control that was set.
    const Control& setByLabel(const std::string& label, double value);

    // Sets controls()[index], which must exist.
    void setValueAt(std::size_t index, double value) { controls_[index].value = value; }

    // One frame at host time t, with the host's OpenGL context current.
    void drawFrame(double time, int frameNumber);

  private:
    friend struct HostCallbackTable;

    PluginEntryPoints plugin_;
    std::string modelName_;
    std::vector<Control> controls_;
    bool initSucceeded_ = false;
    double time_ = 0.0;
};
