#pragma once

#include <string>

// The names of the files the host programs write under until a run has gone
// well: short, so that they fit beside any name that fits on its own, and
// telling which program, machine and process made them, so that a later run
// can remove what a killed one left:
//   .plugin-host-HOST-PID-N.partial
// HOST is eight hex digits of the machine's name (a folder may be shared
// between machines, and a process number means nothing on another), PID the
// process's number, N counts the names the process has made.

// The program named in the names this process makes ("plugin-host" unless
// set); call once, early in main.
void nameStagingFilesFor(const char* program);

// That program's name.
const char* stagingProgram();

// A new name, never given before in this process.
std::string stagingName();

// Removes from folder the files named so by either host program on this
// machine whose process no longer runs. Only regular files are removed; what
// cannot be removed is left, silently: it is no file of this run.
void removeLeftStagingFiles(const std::string& folder);
