#pragma once

#include <string>
#include <vector>

// Runs a program with the arguments (argv[0] is the program's path), its
// output discarded, and waits for it; its exit code, or -1 if it could not
// run or did not exit.
int runQuietly(const std::vector<std::string>& argv);
