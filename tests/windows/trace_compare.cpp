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

#include "trace/boundary_trace.h"
#include "trace/hex_float.h"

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

// What differs between two traces, gathered line by line.
struct Differences {
    std::size_t differingLines = 0, differingInputs = 0, shapeDifferences = 0;
    std::size_t firstDifference = 0;  // line number, 0 for none
    int firstFrame = -1;
    std::map<std::string, std::size_t> byCall;
    std::map<int, std::size_t> byBit;  // highest differing bit -> numbers
    std::int64_t maxUlps = 0;
    double maxAbsolute = 0;
    std::size_t numbersDiffering = 0, signsDiffering = 0;
    std::string maxLineA, maxLineB;

    void compare(const std::vector<std::string>& a, const std::vector<std::string>& b);
    void compareLine(const std::string& lineA, const std::string& lineB);
    void compareNumbers(double x, double y, const std::string& lineA, const std::string& lineB);
};

void Differences::compare(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    int frame = -1;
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
        compareLine(a[i], b[i]);
    }
    if (a.size() != b.size()) {
        ++shapeDifferences;
    }
}

void Differences::compareLine(const std::string& lineA, const std::string& lineB) {
    differingInputs += isInput(lineA) || isInput(lineB) ? 1 : 0;
    const std::vector<std::string> wa = traceWords(lineA), wb = traceWords(lineB);
    ++byCall[wa.empty() ? "" : wa[0]];
    if (wa.size() != wb.size() || wa.empty() || wa[0] != wb[0]) {
        ++shapeDifferences;
        return;
    }
    for (std::size_t k = 1; k < wa.size(); ++k) {
        double x = 0, y = 0;
        if (wa[k] == wb[k] || !parseHexFloat(wa[k], x) || !parseHexFloat(wb[k], y)) {
            shapeDifferences += wa[k] == wb[k] ? 0 : 1;
            continue;
        }
        compareNumbers(x, y, lineA, lineB);
    }
}

void Differences::compareNumbers(double x, double y, const std::string& lineA,
                                 const std::string& lineB) {
    ++numbersDiffering;
    ++byBit[highestDifferingBit(x, y)];
    maxAbsolute = std::max(maxAbsolute, std::fabs(x - y));
    // Across zero a distance in units in the last place says little.
    if (std::signbit(x) != std::signbit(y)) {
        ++signsDiffering;
        return;
    }
    const std::int64_t u = ulps(x, y);
    if (u > maxUlps) {
        maxUlps = u;
        maxLineA = lineA;
        maxLineB = lineB;
    }
}

// Where the traces part, and whether the plug-in's inputs were the same up to there.
void reportFirstDifference(const Differences& d, const std::vector<std::string>& a,
                           const std::vector<std::string>& b) {
    const std::size_t first = d.firstDifference;
    std::printf("first difference: line %zu, in frame %d (redraw_driver call %d)\n", first,
                d.firstFrame, d.firstFrame + 1);
    std::printf("  A: %s\n  B: %s\n", a[first - 1].c_str(), b[first - 1].c_str());
    std::size_t inputsBefore = 0;
    for (std::size_t i = 0; i + 1 < first; ++i) {
        inputsBefore += isInput(a[i]) ? 1 : 0;
    }
    std::printf("  every one of the %zu inputs before it is identical in both: %s\n", inputsBefore,
                isInput(a[first - 1])
                    ? "the first difference is itself an input (the host or OpenGL)"
                    : "the plug-in's own arithmetic took them to other results");
}

// How the numbers differ: by call, by distance, by highest bit.
void reportNumbers(const Differences& d) {
    std::printf("differing lines by call:");
    for (const auto& [call, count] : d.byCall) {
        std::printf(" %s %zu,", call.c_str(), count);
    }
    std::printf(
        "\nnumbers that differ: %zu (%zu of them in sign, near zero); largest distance %lld "
        "units in the last place among the others, largest absolute difference %s (%g)\n",
        d.numbersDiffering, d.signsDiffering, static_cast<long long>(d.maxUlps),
        hexFloat(d.maxAbsolute).c_str(), d.maxAbsolute);
    if (!d.maxLineA.empty()) {
        std::printf("  largest on:\n  A: %s\n  B: %s\n", d.maxLineA.c_str(), d.maxLineB.c_str());
    }
    std::printf("highest differing bit (0 = last fraction bit): ");
    for (const auto& [bit, count] : d.byBit) {
        std::printf(" bit %d: %zu,", bit, count);
    }
    std::printf("\n");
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

    Differences d;
    d.compare(a, b);
    if (d.differingLines == 0 && a.size() == b.size()) {
        std::printf("identical, bit for bit\n");
        return 0;
    }
    std::printf("differing lines: %zu (%zu of them inputs the plug-in read)\n", d.differingLines,
                d.differingInputs);
    if (d.firstDifference != 0) {
        reportFirstDifference(d, a, b);
    }
    reportNumbers(d);
    if (d.shapeDifferences != 0) {
        std::printf("other differences (calls, counts or words): %zu\n", d.shapeDifferences);
    }
    return 1;
}
