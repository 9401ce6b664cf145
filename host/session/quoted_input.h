#pragma once

#include <string>

// Input as a one-line message shows it: in single quotes, every byte that
// would not show as itself escaped (control characters as \n, \t, \0 or
// \xNN, bytes that are no UTF-8 as \xNN, invisible characters such as a
// byte-order mark as \u{FEFF}), and cut after kShownCharacters characters
// with its length in bytes: '11111...' (100000 bytes). Printable text,
// accents and all, shows as it is.
std::string quotedInput(const std::string& input);

// The same without the quotes, for input that is a part of a name: the
// label in "--set LABEL".
std::string escapedInput(const std::string& input);

constexpr int kShownCharacters = 60;
