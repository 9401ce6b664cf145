#pragma once

#include <string>

// What the host programs print for --help and --version.

// plugin-host's --help text.
std::string usage();

// The --version text of the program named: the version, the commit built from
// (when built from a repository) and the copyright.
std::string versionText(const std::string& program);
