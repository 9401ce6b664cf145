#pragma once

#include <string>

// Exact text for a double, the same on every C runtime: C's "%a" form as
// glibc prints it ("0x1.8p+1", "-0x0p+0", "0x0.0000000000001p-1022", "inf",
// "-inf"), with a NaN's payload spelled out ("nan(0x8000000000000)"), so
// that a trace written on one platform compares byte for byte with another.
std::string hexFloat(double value);

// Reads what hexFloat writes, exactly. Returns false for any other text.
bool parseHexFloat(const std::string& text, double& value);
