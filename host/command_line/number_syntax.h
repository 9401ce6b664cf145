#pragma once

#include <string>

// The one way both host programs read a number, in options and in the
// viewer's script alike: an optional sign, decimal digits with an optional
// point and fraction, an optional exponent (2, -0.5, +1e3, .25, 5.). No
// spaces, no hexadecimal, no inf or nan. A whole number is written the same
// way and must have a whole value (1e3 is 1000 frames; 2.5 is refused).

// The finite number that is the whole of text, or std::runtime_error naming
// what and the reason.
double parseFiniteNumber(const std::string& text, const std::string& what);

// True, with value, if text is a number of that syntax with a whole value
// from minimum to maximum.
bool readWholeNumber(const std::string& text, int minimum, int maximum, int& value);

// The whole number from minimum to maximum that is text, or
// std::runtime_error naming what and the range.
int parseWholeNumber(const std::string& text, const std::string& what, int minimum, int maximum);

// The paragraph of --help that says the above and the limits.
std::string numberSyntaxHelp();
