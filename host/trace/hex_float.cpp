/*
 * Turns doubles into text and back by taking their bits apart (sign, 11 exponent bits, 52 fraction
 * bits), so no step rounds. hexFloat picks the form from the exponent field: all ones for inf and
 * nan, zero for zero and subnormals, anything else for normal numbers. parseHexFloat strips the
 * sign, settles inf and nan, then passes the rest through readSignificand, readExponent and
 * biasedExponent in that order, as each needs what was found before it. The caller's value is
 * written only on success.
 */
#include "trace/hex_float.h"

#include <bit>
#include <cstdint>
#include <limits>

namespace {

constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 52) - 1;
constexpr int kExponentBias = 1023;
constexpr char kDigits[] = "0123456789abcdef";

// The 52 fraction bits as 13 hex digits, trailing zeros dropped.
std::string fractionDigits(std::uint64_t fraction) {
    std::string digits;
    for (int shift = 48; shift >= 0; shift -= 4) {
        digits += kDigits[(fraction >> shift) & 0xf];
    }
    // An all-zero fraction has no such digit: npos + 1 wraps to 0 and erase empties the string, so
    // 1.0 is written without a point.
    digits.erase(digits.find_last_not_of('0') + 1);
    return digits;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string hexFloat(double value) {
    static_assert(std::numeric_limits<double>::is_iec559);
    const auto bits = std::bit_cast<std::uint64_t>(value);
    std::string text = (bits >> 63) != 0 ? "-" : "";
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & kFractionMask;
    if (biased == 0x7ff) {
        if (fraction == 0) {
            return text + "inf";
        }
        std::string payload;
        for (std::uint64_t f = fraction; f != 0; f >>= 4) {
            payload.insert(payload.begin(), kDigits[f & 0xf]);
        }
        return text + "nan(0x" + payload + ")";
    }
    // Zero and subnormals are written with a leading 0 and the least exponent.
    const bool normal = biased != 0;
    // 3.0 has the exponent field 1024, hence p+1; a subnormal has field 0 but is scaled as field 1
    // is, hence p-1022.
    const int exponent = normal ? biased - kExponentBias : (fraction == 0 ? 0 : 1 - kExponentBias);
    text += normal ? "0x1" : "0x0";
    const std::string digits = fractionDigits(fraction);
    if (!digits.empty()) {
        text += "." + digits;
    }
    text += exponent < 0 ? "p-" : "p+";
    text += std::to_string(exponent < 0 ? -exponent : exponent);
    return text;
}

namespace {

// "nan(0x...)" after the sign: a quiet or signalling NaN with its payload.
bool parseNan(const std::string& rest, std::uint64_t sign, double& value) {
    std::uint64_t payload = 0;
    for (std::size_t k = 6; k + 1 < rest.size(); ++k) {
        const int d = hexDigit(rest[k]);
        // Tested before the shift: a payload of at most 48 bits grows to at most 52 and cannot
        // spill into the exponent field.
        if (d < 0 || payload > (kFractionMask >> 4))
            return false;
        payload = payload << 4 | static_cast<std::uint64_t>(d);
    }
    // With a zero payload the bits would be those of an infinity.
    if (payload == 0)
        return false;
    value = std::bit_cast<double>(sign | (std::uint64_t{0x7ff} << 52) | payload);
    return true;
}

// "0x1" or "0x0", then "." and up to 13 fraction digits: the fraction's bits;
// k is left on what follows.
bool readSignificand(const std::string& rest, std::size_t& k, bool& normal,
                     std::uint64_t& fraction) {
    // The shortest number is "0x0p+0", six characters, so rest[2] and rest[3] can be read.
    if (rest.size() < 6 || rest.compare(0, 2, "0x") != 0 || (rest[2] != '0' && rest[2] != '1')) {
        return false;
    }
    normal = rest[2] == '1';
    k = 3;
    fraction = 0;
    int fractionDigitsRead = 0;
    if (rest[k] == '.') {
        for (++k; k < rest.size() && hexDigit(rest[k]) >= 0; ++k) {
            // The first digit goes to shift 48 and the 13th to shift 0; a 14th would make the
            // shift negative. In "0x1.8" the 8 sets bit 51.
            if (++fractionDigitsRead > 13)
                return false;
            fraction |= static_cast<std::uint64_t>(hexDigit(rest[k]))
                        << (52 - 4 * fractionDigitsRead);
        }
        if (fractionDigitsRead == 0)
            return false;
    }
    return true;
}

// "p+N" or "p-N" from k to the end, N in decimal.
bool readExponent(const std::string& rest, std::size_t k, int& exponent) {
    if (k + 2 > rest.size() || rest[k] != 'p' || (rest[k + 1] != '+' && rest[k + 1] != '-')) {
        return false;
    }
    const bool negativeExponent = rest[k + 1] == '-';
    exponent = 0;
    k += 2;
    if (k == rest.size())
        return false;
    for (; k < rest.size(); ++k) {
        const int d = hexDigit(rest[k]);
        // hexDigit also takes a to f, hence the test against 9. The bound, tested before
        // multiplying, keeps exponent below 100010, so the int cannot overflow; the real range is
        // left to biasedExponent.
        if (d < 0 || d > 9 || exponent > 10000)
            return false;
        exponent = exponent * 10 + d;
    }
    exponent = negativeExponent ? -exponent : exponent;
    return true;
}

// The exponent field of a normal number, or 0 for zero and subnormals, whose
// exponent must be the one hexFloat writes for them.
bool biasedExponent(bool normal, std::uint64_t fraction, int exponent, std::uint64_t& biased) {
    biased = 0;
    if (normal) {
        // -1022 to 1023 gives the fields 1 to 2046, clear of 0 and 0x7ff, which mark the other
        // kinds of value.
        if (exponent < 1 - kExponentBias || exponent > kExponentBias)
            return false;
        biased = static_cast<std::uint64_t>(exponent + kExponentBias);
        return true;
    }
    return fraction == 0 ? exponent == 0 : exponent == 1 - kExponentBias;
}

}  // namespace

bool parseHexFloat(const std::string& text, double& value) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::string rest = text.substr(negative ? 1 : 0);
    const std::uint64_t sign = negative ? std::uint64_t{1} << 63 : 0;
    if (rest == "inf") {
        value = std::bit_cast<double>(sign | (std::uint64_t{0x7ff} << 52));
        return true;
    }
    if (rest.rfind("nan(0x", 0) == 0 && rest.size() > 7 && rest.back() == ')') {
        return parseNan(rest, sign, value);
    }
    std::size_t k = 0;
    bool normal = false;
    std::uint64_t fraction = 0;
    int exponent = 0;
    std::uint64_t biased = 0;
    if (!readSignificand(rest, k, normal, fraction) || !readExponent(rest, k, exponent) ||
        !biasedExponent(normal, fraction, exponent, biased)) {
        return false;
    }
    // The three parts share no bits, so or-ing joins them; with the sign kept apart, "-0x0p+0"
    // comes back as negative zero.
    value = std::bit_cast<double>(sign | biased << 52 | fraction);
    return true;
}
