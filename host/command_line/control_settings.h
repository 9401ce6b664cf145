#pragma once

#include <string>
#include <vector>

#include "command_line/options.h"
#include "session/host_session.h"

// What both host programs do with the user's control values and the
// plug-in's registrations; program names the one that speaks ("plugin-host").

// LABEL=VALUE as --set takes it, the value in the host's number syntax; or
// std::runtime_error.
Options::ControlSetting parseSetting(const std::string& text);

// Sets the first control registered under label, as HostSession::setByLabel
// does. A value outside the control's declared range is passed on, as a host
// would, with a warning on stderr.
const Control& setControl(HostSession& session, const std::string& label, double value,
                          const char* program);

// setControl for each setting, in the order given.
void applySettings(HostSession& session, const std::vector<Options::ControlSetting>& settings,
                   const char* program);

// The table of controls on stdout: id, label, range, step and default.
void printControls(const std::string& modelName, const std::vector<Control>& controls);
