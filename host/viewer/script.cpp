/*
 * Turns the text of a viewer script into a list of commands, checking form alone: whether a label
 * exists or a file can be written is not looked at here. readScript takes the file line by line
 * and hands each command line to parseLine, which splits off the first word and lets that word
 * decide how the rest is read. The parsers throw errors without a position, and readScript adds
 * the file and line. One bad line fails the whole read, so a caller gets the complete list or
 * none.
 */
#include "viewer/script.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "command_line/number_syntax.h"
#include "command_line/options.h"
#include "session/quoted_input.h"

namespace {

constexpr int kMaxStep = Options::kMaxFrames;  // frames in one step command
constexpr char kByteOrderMark[] = "\xef\xbb\xbf";

// "  step 3\r" has its first kept character at 2 and its last at 7, so 7 - 2 + 1 = 6 characters
// remain: "step 3".
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    // Blank text must return here, as substr would throw for a start of npos.
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The strict comparison refuses a bare ".png", which names no file, and keeps the subtraction from
// wrapping on shorter text. Case counts: ".PNG" does not match ".png".
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() > suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int parseFrames(const std::string& text) {
    return parseWholeNumber(text, "step", 1, kMaxStep);
}

// "set LABEL VALUE": the label may hold spaces, the value never does.
void parseSet(const std::string& rest, ScriptCommand& command) {
    // Splitting at the last blank lets "Arm angle 0.5" give the label "Arm angle" and the value
    // "0.5". The rest arrives trimmed, so that blank is not at its end.
    const auto space = rest.find_last_of(" \t");
    if (space == std::string::npos || trimmed(rest.substr(0, space)).empty()) {
        throw std::runtime_error("set: " + quotedInput(rest) + " is not LABEL VALUE");
    }
    command.label = trimmed(rest.substr(0, space));
    command.value = parseFiniteNumber(rest.substr(space + 1), "set " + escapedInput(command.label));
}

// "view YAW TILT ZOOM": degrees, degrees and a factor above 0.
void parseView(const std::string& rest, ScriptCommand& command) {
    std::vector<std::string> words;
    // For "30 -10 2" the words start at 0, 3 and 7. After the last word, end is the text's size
    // and at becomes npos, which ends the loop. Empty text gives no words and fails the count
    // below.
    for (std::size_t at = 0; at < rest.size();) {
        const auto end = std::min(rest.find_first_of(" \t", at), rest.size());
        words.push_back(rest.substr(at, end - at));
        at = rest.find_first_not_of(" \t", end);
    }
    if (words.size() != 3) {
        throw std::runtime_error("view: " + quotedInput(rest) + " is not YAW TILT ZOOM");
    }
    command.yawDegrees = parseFiniteNumber(words[0], "view yaw");
    command.tiltDegrees = parseFiniteNumber(words[1], "view tilt");
    command.zoom = parseFiniteNumber(words[2], "view zoom");
    // Refuses 0 as well as negative factors.
    if (!(command.zoom > 0)) {
        throw std::runtime_error("view: the zoom " + quotedInput(words[2]) + " is not above 0");
    }
}

std::string parsePath(const std::string& word, const std::string& rest,
                      const std::string& extension) {
    if (!endsWith(rest, extension)) {
        throw std::runtime_error(word + ": " + quotedInput(rest) +
                                 " is not a file name ending in " + extension);
    }
    // The system takes a name up to its first NUL: another file.
    if (rest.find('\0') != std::string::npos) {
        throw std::runtime_error(word + ": the file name " + quotedInput(rest) +
                                 " holds a NUL byte, which no file name can");
    }
    // The rest of the line is one name, so it may hold spaces and needs no quotes: "shot my
    // view.png" gives "my view.png".
    return rest;
}

ScriptCommand parseLine(const std::string& text) {
    const auto end = text.find_first_of(" \t");
    const std::string word = text.substr(0, end);
    // A lone word leaves end at npos, which substr accepts as a length above but would throw for
    // as a start here.
    const std::string rest = end == std::string::npos ? "" : trimmed(text.substr(end));
    const auto noArgument = [&](ScriptCommand::Kind kind) {
        if (!rest.empty()) {
            throw std::runtime_error(word + " takes nothing after it");
        }
        ScriptCommand command;
        command.kind = kind;
        return command;
    };
    using Kind = ScriptCommand::Kind;
    // A fresh command has the kind Quit, so each branch must set its own kind, and an unknown word
    // has to throw instead of falling through to the return.
    ScriptCommand command;
    if (word == "step") {
        command.kind = Kind::Step;
        command.frames = parseFrames(rest);
    } else if (word == "set") {
        command.kind = Kind::Set;
        parseSet(rest, command);
    } else if (word == "view") {
        command.kind = Kind::View;
        parseView(rest, command);
    } else if (word == "shot" || word == "window-shot") {
        command.kind = word == "shot" ? Kind::Shot : Kind::WindowShot;
        command.path = parsePath(word, rest, ".png");
    } else if (word == "record") {
        command.kind = Kind::Record;
        command.path = parsePath(word, rest, ".gif");
    } else if (word == "export") {
        command.kind = Kind::Export;
        // Either ending will do; Viewer::exportBake picks the format from it.
        if (!endsWith(rest, ".glb") && !endsWith(rest, ".html")) {
            throw std::runtime_error(word + ": '" + rest +
                                     "' is not a file name ending in .glb or .html");
        }
        command.path = rest;
    } else if (word == "restart") {
        command = noArgument(Kind::Restart);
    } else if (word == "stop") {
        command = noArgument(Kind::StopRecording);
    } else if (word == "quit") {
        command = noArgument(Kind::Quit);
    } else {
        throw std::runtime_error("unknown command " + quotedInput(word));
    }
    return command;
}

}  // namespace

std::string scriptError(const std::string& path, int line, const std::string& message) {
    return "script '" + path + "' line " + std::to_string(line) + ": " + message;
}

std::vector<ScriptCommand> readScript(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        throw std::runtime_error("script '" + path + "' cannot be read");
    }
    std::vector<ScriptCommand> commands;
    std::string text;
    for (int line = 1; std::getline(file, text); ++line) {
        // An editor's byte-order mark; a carriage return goes with the
        // spaces that are trimmed.
        if (line == 1 && text.starts_with(kByteOrderMark)) {
            // sizeof counts the terminating NUL too, so 4 - 1 = 3 bytes go. Left in place, the
            // mark would become part of the first command's word or hide a leading '#'.
            text.erase(0, sizeof kByteOrderMark - 1);
        }
        text = trimmed(text);
        // Trimming comes first, so a comment may be indented. A '#' later in a line is part of the
        // command. Skipped lines still count in the line number.
        if (text.empty() || text[0] == '#') {
            continue;
        }
        try {
            commands.push_back(parseLine(text));
        } catch (const std::runtime_error& error) {
            throw std::runtime_error(scriptError(path, line, error.what()));
        }
        commands.back().line = line;
    }
    // getline also ends the loop when reading fails; without this test a script cut short would
    // pass as a complete one.
    if (file.bad()) {
        throw std::runtime_error("script '" + path + "' cannot be read");
    }
    return commands;
}
