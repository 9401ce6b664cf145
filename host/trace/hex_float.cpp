#include "hex_float.h"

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

bool parseHexFloat(const std::string& text, double& value) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    i += negative ? 1 : 0;
    const std::string rest = text.substr(i);
    const std::uint64_t sign = negative ? std::uint64_t{1} << 63 : 0;
    if (rest == "inf") {
        value = std::bit_cast<double>(sign | (std::uint64_t{0x7ff} << 52));
        return true;
    }
    if (rest.rfind("nan(0x", 0) == 0 && rest.size() > 7 && rest.back() == ')') {
        std::uint64_t payload = 0;
        for (std::size_t k = 6; k + 1 < rest.size(); ++k) {
            const int d = hexDigit(rest[k]);
            if (d < 0 || payload > (kFractionMask >> 4))
                return false;
            payload = payload << 4 | static_cast<std::uint64_t>(d);
        }
        if (payload == 0)
            return false;
        value = std::bit_cast<double>(sign | (std::uint64_t{0x7ff} << 52) | payload);
        return true;
    }
    if (rest.size() < 6 || rest.compare(0, 2, "0x") != 0 || (rest[2] != '0' && rest[2] != '1')) {
        return false;
    }
    const bool normal = rest[2] == '1';
    std::size_t k = 3;
    std::uint64_t fraction = 0;
    int fractionDigitsRead = 0;
    if (rest[k] == '.') {
        for (++k; k < rest.size() && hexDigit(rest[k]) >= 0; ++k) {
            if (++fractionDigitsRead > 13)
                return false;
            fraction |= static_cast<std::uint64_t>(hexDigit(rest[k]))
                        << (52 - 4 * fractionDigitsRead);
        }
        if (fractionDigitsRead == 0)
            return false;
    }
    if (k + 2 > rest.size() || rest[k] != 'p' || (rest[k + 1] != '+' && rest[k + 1] != '-')) {
        return false;
    }
    const bool negativeExponent = rest[k + 1] == '-';
    int exponent = 0;
    k += 2;
    if (k == rest.size())
        return false;
    for (; k < rest.size(); ++k) {
        const int d = hexDigit(rest[k]);
        if (d < 0 || d > 9 || exponent > 10000)
            return false;
        exponent = exponent * 10 + d;
    }
    exponent = negativeExponent ? -exponent : exponent;
    std::uint64_t biased = 0;
    if (normal) {
        if (exponent < 1 - kExponentBias || exponent > kExponentBias)
            return false;
        biased = static_cast<std::uint64_t>(exponent + kExponentBias);
    } else if (fraction == 0 ? exponent != 0 : exponent != 1 - kExponentBias) {
        return false;
    }
    value = std::bit_cast<double>(sign | biased << 52 | fraction);
    return true;
}
