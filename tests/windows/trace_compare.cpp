// trace_compare A B: compares two boundary traces line by line and explains
// every difference: where (line, frame, call), which numbers, by how many
// units in the last place and which bits, and whether the plug-in's inputs
// (clock, controls, matrices read back) were still the same up to there.
// Exit status 0 when the traces are identical, 1 when they differ, 2 on a
// usage or read error.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "boundary_trace.h"
#include "hex_float.h"

namespace {

std::vector<std::string> readLines(const char* path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Distance in units in the last place, on the ordered line of doubles.
std::int64_t ulps(double a, double b) {
    const auto key = [](double v) {
        const auto bits = std::bit_cast<std::int64_t>(v);
        return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
    };
    const std::int64_t d = key(a) - key(b);
    return d < 0 ? -d : d;
}

// The highest bit, counted from the least significant fraction bit, in
// which the two numbers differ: 0 means only the last bit.
int highestDifferingBit(double a, double b) {
    const std::uint64_t x = std::bit_cast<std::uint64_t>(a) ^ std::bit_cast<std::uint64_t>(b);
    return 63 - std::countl_zero(x);
}

bool isInput(const std::string& line) {
    return line.find(" ->") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: trace_compare A.trace B.trace\n");
        return 2;
    }
    bool okA = false, okB = false;
    const std::vector<std::string> a = readLines(argv[1], okA);
    const std::vector<std::string> b = readLines(argv[2], okB);
    if (!okA || !okB) {
        std::fprintf(stderr, "trace_compare: cannot read %s\n", okA ? argv[2] : argv[1]);
        return 2;
    }
    std::printf("lines: %zu and %zu\n", a.size(), b.size());

    std::size_t differingLines = 0, differingInputs = 0, shapeDifferences = 0;
    std::size_t firstDifference = 0;
    std::map<std::string, std::size_t> byCall;
    std::map<int, std::size_t> byBit;  // highest differing bit -> numbers
    std::int64_t maxUlps = 0;
    double maxAbsolute = 0;
    std::size_t numbersDiffering = 0, signsDiffering = 0;
    std::string maxLineA, maxLineB;
    int frame = -1, firstFrame = -1;
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i].rfind("export redraw_driver", 0) == 0) {
            ++frame;
        }
        if (a[i] == b[i]) {
            continue;
        }
        ++differingLines;
        if (firstDifference == 0) {
            firstDifference = i + 1;
            firstFrame = frame;
        }
        differingInputs += isInput(a[i]) || isInput(b[i]) ? 1 : 0;
        const std::vector<std::string> wa = traceWords(a[i]), wb = traceWords(b[i]);
        ++byCall[wa.empty() ? "" : wa[0]];
        if (wa.size() != wb.size() || wa.empty() || wa[0] != wb[0]) {
            ++shapeDifferences;
            continue;
        }
        for (std::size_t k = 1; k < wa.size(); ++k) {
            double x = 0, y = 0;
            if (wa[k] == wb[k] || !parseHexFloat(wa[k], x) || !parseHexFloat(wb[k], y)) {
                shapeDifferences += wa[k] == wb[k] ? 0 : 1;
                continue;
            }
            ++numbersDiffering;
            ++byBit[highestDifferingBit(x, y)];
            maxAbsolute = std::max(maxAbsolute, std::fabs(x - y));
            // Across zero a distance in units in the last place says little.
            if (std::signbit(x) != std::signbit(y)) {
                ++signsDiffering;
                continue;
            }
            const std::int64_t u = ulps(x, y);
            if (u > maxUlps) {
                maxUlps = u;
                maxLineA = a[i];
                maxLineB = b[i];
            }
        }
    }
    if (a.size() != b.size()) {
        ++shapeDifferences;
    }
    if (differingLines == 0 && a.size() == b.size()) {
        std::printf("identical, bit for bit\n");
        return 0;
    }
    std::printf("differing lines: %zu (%zu of them inputs the plug-in read)\n", differingLines,
                differingInputs);
    if (firstDifference != 0) {
        std::printf("first difference: line %zu, in frame %d (redraw_driver call %d)\n",
                    firstDifference, firstFrame, firstFrame + 1);
        std::printf("  A: %s\n  B: %s\n", a[firstDifference - 1].c_str(),
                    b[firstDifference - 1].c_str());
        std::size_t inputsBefore = 0;
        for (std::size_t i = 0; i + 1 < firstDifference; ++i) {
            inputsBefore += isInput(a[i]) ? 1 : 0;
        }
        std::printf("  every one of the %zu inputs before it is identical in both: %s\n",
                    inputsBefore,
                    isInput(a[firstDifference - 1])
                        ? "the first difference is itself an input (the host or OpenGL)"
                        : "the plug-in's own arithmetic took them to other results");
    }
    std::printf("differing lines by call:");
    for (const auto& [call, count] : byCall) {
        std::printf(" %s %zu,", call.c_str(), count);
    }
    std::printf(
        "\nnumbers that differ: %zu (%zu of them in sign, near zero); largest distance %lld "
        "units in the last place among the others, largest absolute difference %s (%g)\n",
        numbersDiffering, signsDiffering, static_cast<long long>(maxUlps),
        hexFloat(maxAbsolute).c_str(), maxAbsolute);
    if (!maxLineA.empty()) {
        std::printf("  largest on:\n  A: %s\n  B: %s\n", maxLineA.c_str(), maxLineB.c_str());
    }
    std::printf("highest differing bit (0 = last fraction bit): ");
    for (const auto& [bit, count] : byBit) {
        std::printf(" bit %d: %zu,", bit, count);
    }
    std::printf("\n");
    if (shapeDifferences != 0) {
        std::printf("other differences (calls, counts or words): %zu\n", shapeDifferences);
    }
    return 1;
}
