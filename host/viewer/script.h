#pragma once

#include <string>
#include <vector>

// One command of a viewer script: one line of the file.
struct ScriptCommand {
    enum class Kind {
        Step,
        Set,
        View,
        Restart,
        Shot,
        WindowShot,
        Record,
        StopRecording,
        Export,
        Quit
    };

    Kind kind = Kind::Quit;
    int line = 0;                                      // in the file, from 1
    int frames = 0;                                    // Step
    std::string label;                                 // Set
    double value = 0;                                  // Set
    std::string path;                                  // Shot, WindowShot, Record, Export
    double yawDegrees = 0, tiltDegrees = 0, zoom = 1;  // View
};

// The commands of the script file, blank lines and lines starting with '#'
// left out. Throws std::runtime_error with one line naming the file and the
// line when the file cannot be read or a line is not a command.
std::vector<ScriptCommand> readScript(const std::string& path);

// "script 'FILE' line N: message", the form of every error about a line.
std::string scriptError(const std::string& path, int line, const std::string& message);
