#pragma once

#include <string>

// The plug-in installed with the program (the package ships exactly one):
// zorbel.so in the plug-in folder of the install that holds the running
// program, found from the program's own place, so that any install prefix
// works. "" when there is none, as in a build folder.
std::string installedPlugin();
