/*
 * Turns text into numbers through one function, read, which sorts the outcome into a number, not a
 * number, or not finite. parseFiniteNumber gives the last two separate messages, while
 * readWholeNumber folds them into false so that parseWholeNumber can answer with the allowed range
 * instead. Both parse functions throw through badCommandLine.
 */
#include "command_line/number_syntax.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "command_line/option_scan.h"
#include "command_line/options.h"
#include "render/frame_renderer.h"
#include "session/quoted_input.h"

namespace {

enum class Reading { number, notANumber, notFinite };

// from_chars reads the syntax but for a leading '+'; what it reads beyond
// it (inf, nan) is not finite.
Reading read(const std::string& text, double& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes a leading '-' but no '+', so the plus is skipped here. "+-5" has to be
    // refused by hand, or the rest would be read as -5.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && *begin == '-') {
            return Reading::notANumber;
        }
    }
    auto [rest, error] = std::from_chars(begin, end, value, std::chars_format::general);
    // begin == end catches "" and a lone "+"; rest != end refuses trailing text such as "2px". Out
    // of range gets through, as its syntax is good.
    if (begin == end || rest != end ||
        (error != std::errc() && error != std::errc::result_out_of_range)) {
        return Reading::notANumber;
    }
    // from_chars leaves value alone in this case, so strtod supplies it: 1e999 becomes infinity
    // and so notFinite, while 1e-999 becomes 0 and counts as a number.
    if (error == std::errc::result_out_of_range) {
        // Too large, or so small that it rounds to zero or a subnormal.
        value = std::strtod(text.c_str(), nullptr);
    }
    return std::isfinite(value) ? Reading::number : Reading::notFinite;
}

}  // namespace

double parseFiniteNumber(const std::string& text, const std::string& what) {
    double value = 0.0;
    switch (read(text, value)) {
        case Reading::number:
            return value;
        case Reading::notFinite:
            badCommandLine(what + ": " + quotedInput(text) + " is not a finite number");
        case Reading::notANumber:
            break;
    }
    badCommandLine(what + ": " + quotedInput(text) + " is not a number");
}

bool readWholeNumber(const std::string& text, int minimum, int maximum, int& value) {
    double number = 0.0;
    if (read(text, number) != Reading::number || number != std::floor(number) || number < minimum ||
        number > maximum) {
        return false;
    }
    // The range test above keeps this cast defined; on failure value stays as the caller had it.
    value = static_cast<int>(number);
    return true;
}

int parseWholeNumber(const std::string& text, const std::string& what, int minimum, int maximum) {
    int value = 0;
    if (!readWholeNumber(text, minimum, maximum, value)) {
        badCommandLine(what + ": " + quotedInput(text) + " is not a whole number from " +
                       std::to_string(minimum) + " to " + std::to_string(maximum));
    }
    return value;
}

std::string numberSyntaxHelp() {
    return "numbers, in options and script lines alike: decimal, with an optional sign,\n"
           "fraction and exponent (2, -0.5, +1e3, .25); no hex, inf or nan. Whole\n"
           "numbers are written the same way with a whole value (1e3 frames is 1000).\n"
           "limits: frames and script steps 1 to " +
           std::to_string(Options::kMaxFrames) + "; picture sides " +
           std::to_string(Options::kMinSide) + " to " + std::to_string(FrameRenderer::kMaxSide) +
           " pixels.\n";
}
