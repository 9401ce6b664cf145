#pragma once

// Standard output is a file like the others: a write to it that fails (a
// full disk, a closed pipe, /dev/full) is an error, not a run gone well.

// Makes a write to a closed pipe fail as any other write does, instead of
// ending the program on the spot with its staging files on disk.
void takeBrokenPipesAsWriteErrors();

// Flushes and closes standard output; gives exitCode, or 1 after the line
// "PROGRAM: error: cannot write standard output: REASON" on stderr if any of
// it could not be written.
int closeStandardOutput(const char* program, int exitCode);
