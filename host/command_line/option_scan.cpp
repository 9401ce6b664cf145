/*
 * Walks the arguments once, sorting each into the plug-in file, the "--" marker or an option,
 * which goes to the caller's onOption as an OptionArgument. That object shares the loop's index,
 * so asking it for a value can consume the next argument. After a full walk, a plug-in file that
 * was not given is looked up in the install.
 */
#include "command_line/option_scan.h"

#include <cstdio>
#include <stdexcept>

#include "command_line/installed_plugin.h"
#include "session/quoted_input.h"

void badCommandLine(const std::string& message) {
    throw std::runtime_error(message + " (see --help)");
}

OptionArgument::OptionArgument(const std::vector<std::string>& arguments, std::size_t& index)
    : arguments_(arguments), index_(index), name_(arguments[index]) {
    // The first '=' splits, so "--set=a=b" gives the name "--set" and the value "a=b".
    if (const auto equals = name_.find('='); equals != std::string::npos) {
        value_ = name_.substr(equals + 1);
        name_.resize(equals);
        hasValue_ = true;
    }
}

const std::string& OptionArgument::value() {
    if (!hasValue_) {
        if (index_ + 1 >= arguments_.size()) {
            badCommandLine("option " + name_ + " needs a value");
        }
        // Moving the scan's own index keeps the value from being read again as a file or an
        // option. The value may itself start with '-', as in "--start -1".
        value_ = arguments_[++index_];
        hasValue_ = true;
    }
    return value_;
}

void OptionArgument::noValue() const {
    if (hasValue_) {
        badCommandLine("option " + name_ + " takes no value");
    }
}

void scanCommandLine(const char* program, const std::vector<std::string>& arguments,
                     std::string& pluginPath,
                     const std::function<bool(OptionArgument&)>& onOption) {
    bool pluginGiven = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // "-" alone and an empty argument count as files, as does whatever follows "--".
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            if (pluginGiven) {
                badCommandLine("more than one plug-in file given: " + quotedInput(pluginPath) +
                               " and " + quotedInput(argument));
            }
            pluginPath = argument;
            pluginGiven = true;
        } else if (argument == "--") {
            optionsEnded = true;
        } else {
            OptionArgument option(arguments, i);
            if (!onOption(option)) {
                // Leaves before the plug-in check below, so --help works with no file given.
                return;
            }
        }
    }
    if (!pluginGiven) {
        pluginPath = installedPlugin();
        if (pluginPath.empty()) {
            badCommandLine("no plug-in file given");
        }
        std::fprintf(stderr, "%s: no plug-in file given: playing the installed one, %s\n", program,
                     pluginPath.c_str());
    }
}

std::optional<bool> takeCommonOption(OptionArgument& option, bool& help, bool& version,
                                     bool& listControls) {
    const std::string& argument = option.name();
    if (argument == "--help" || argument == "-h") {
        help = true;
        return false;
    }
    if (argument == "--version") {
        version = true;
        return false;
    }
    if (argument == "--list-controls") {
        option.noValue();
        listControls = true;
        return true;
    }
    return std::nullopt;
}
