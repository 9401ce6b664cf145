#pragma once

// Forced into every C++ file of the WebAssembly build (cmake/wasm.cmake):
// emscripten 3.1's C++ library reads no floating-point number with
// std::from_chars. This one reads a double in the general format as the
// standard says: the syntax of strtod in the "C" locale without leading
// blanks, a leading '+' or a hexadecimal form; "inf", "infinity", "nan" and
// "nan(...)" in any case. The value is the C library's strtod of what was
// read: correctly rounded, as from_chars is. A value beyond the double's
// range gives result_out_of_range, as it does.
#if defined(__cplusplus)
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>
#if !defined(__cpp_lib_to_chars)
namespace std {
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format format = chars_format::general) {
    const auto invalid = from_chars_result{first, errc::invalid_argument};
    if (format != chars_format::general) {
        return invalid;
    }
    const char* p = first;
    const bool negative = p != last && *p == '-';
    p += negative ? 1 : 0;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    const auto word = [&](const char* at, const char* text) {
        for (; *text != '\0'; ++at, ++text) {
            if (at == last || lower(*at) != *text) {
                return static_cast<const char*>(nullptr);
            }
        }
        return at;
    };
    const auto digits = [&](const char* at) {
        while (at != last && *at >= '0' && *at <= '9') {
            ++at;
        }
        return at;
    };
    const char* end = nullptr;
    if (const char* inf = word(p, "inf")) {
        const char* infinity = word(p, "infinity");
        end = infinity != nullptr ? infinity : inf;
    } else if (const char* nan = word(p, "nan")) {
        end = nan;
        // "nan(" letters, digits and underscores ")": read only when closed.
        const char* q = nan;
        if (q != last && *q == '(') {
            const auto inSequence = [&](char c) {
                return (lower(c) >= 'a' && lower(c) <= 'z') || (c >= '0' && c <= '9') || c == '_';
            };
            for (++q; q != last && inSequence(*q); ++q) {
            }
            if (q != last && *q == ')') {
                end = q + 1;
            }
        }
    } else {
        const char* whole = digits(p);
        const char* fraction = whole;
        if (fraction != last && *fraction == '.') {
            fraction = digits(fraction + 1);
        }
        if (whole == p && fraction - whole <= 1) {
            return invalid;  // no digit at all
        }
        end = fraction;
        if (end != last && (*end == 'e' || *end == 'E')) {
            const char* exponent = end + 1;
            if (exponent != last && (*exponent == '+' || *exponent == '-')) {
                ++exponent;
            }
            const char* exponentEnd = digits(exponent);
            if (exponentEnd != exponent) {
                end = exponentEnd;
            }
        }
    }
    const std::string text(first, end);
    errno = 0;
    const double read = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE && (read > 1 || read < -1)) {
        return {end, errc::result_out_of_range};
    }
    value = read;
    return {end, errc()};
}
}  // namespace std
#endif
#endif
