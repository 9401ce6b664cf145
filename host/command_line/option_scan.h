#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// How both host programs read their arguments.

// One option as a command line scan meets it: its name, and its value from
// "--step 0.1" or "--step=0.1" alike, taken only when the option has one.
class OptionArgument {
  public:
    OptionArgument(const std::vector<std::string>& arguments, std::size_t& index);

    const std::string& name() const { return name_; }
    // The option's value, or std::runtime_error if it has none.
    const std::string& value();
    // std::runtime_error if the option was given a value.
    void noValue() const;

  private:
    const std::vector<std::string>& arguments_;
    std::size_t& index_;
    std::string name_;
    std::string value_;
    bool hasValue_ = false;
};

// Scans a host program's arguments: the one plug-in file into pluginPath, and
// every option, in order, to onOption, which returns false to end the scan
// (--help, --version). Without a plug-in file, the one installed with the
// program is played, and program says so on stderr. Throws
// std::runtime_error for a second plug-in file, or none at all.
void scanCommandLine(const char* program, const std::vector<std::string>& arguments,
                     std::string& pluginPath, const std::function<bool(OptionArgument&)>& onOption);

// --help (-h) and --version, which end the scan, and --list-controls: the
// options both programs take alike. Gives whether the scan goes on, or
// nothing for any other option.
std::optional<bool> takeCommonOption(OptionArgument& option, bool& help, bool& version,
                                     bool& listControls);

// std::runtime_error with message and a pointer to --help.
[[noreturn]] void badCommandLine(const std::string& message);
