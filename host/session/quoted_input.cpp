/*
 * Turns arbitrary bytes into text that is fit for a one-line message. shown() walks the input one
 * character at a time, asks sequence() whether valid UTF-8 starts there, and copies the character
 * or writes an escape for it. The two public functions differ just in the quotes they add, and
 * both append the full byte length when the input was cut.
 */
#include "session/quoted_input.h"

#include <cstdio>

namespace {

// The length of the UTF-8 sequence at text[at] and its code point, or 0 if
// there is none there.
std::size_t sequence(const std::string& text, std::size_t at, char32_t& point) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // 0x80 to 0xbf only continue a sequence, 0xc0 and 0xc1 could only start overlong forms, and
    // leads from 0xf5 up would pass 0x10ffff.
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xc2 && lead < 0xe0 ? 2
                               : lead >= 0xe0 && lead < 0xf0 ? 3
                               : lead >= 0xf0 && lead < 0xf5 ? 4
                                                             : 0;
    if (length == 0 || at + length > text.size()) {
        return 0;
    }
    // The mask drops the lead's length bits. For c3 a9, 0xc3 & 0x1f is 3, and the loop makes it 3
    // << 6 | 0x29 = 0xe9.
    point = length == 1 ? lead : lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) {
            return 0;
        }
        point = (point << 6) | (byte(at + i) & 0x3f);
    }
    // The shortest form only, and no surrogate halves.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // Indexed by length: e0 80 80 decodes to 0, below the 0x800 that three bytes are for, and is
    // refused.
    if (point < least[length] || (point >= 0xd800 && point < 0xe000) || point > 0x10ffff) {
        return 0;
    }
    return length;
}

// Characters that show as nothing, or move or reorder the line around them.
bool invisible(char32_t point) {
    return (point >= 0x80 && point < 0xa0) || point == 0xad ||
           (point >= 0x200b && point <= 0x200f) || (point >= 0x2028 && point <= 0x202e) ||
           (point >= 0x2060 && point <= 0x2069) || point == 0xfeff;
}

std::string escapedByte(unsigned char byte) {
    switch (byte) {
        case '\0':
            return "\\0";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default: {
            char text[8];
            std::snprintf(text, sizeof text, "\\x%02x", byte);
            return text;
        }
    }
}

// The input as shown, up to kShownCharacters characters; whether all of it.
std::string shown(const std::string& input, bool& whole) {
    std::string text;
    int characters = 0;
    std::size_t at = 0;
    for (; at < input.size() && characters < kShownCharacters; ++characters) {
        char32_t point = 0;
        const std::size_t length = sequence(input, at, point);
        // The length is tested first, as point means nothing when it is 0. Just one byte is
        // consumed here, so decoding resumes at the next byte and a valid character after a broken
        // one still shows.
        if (length == 0 || point < 0x20 || point == 0x7f) {
            text += escapedByte(static_cast<unsigned char>(input[at]));
            ++at;
        } else if (invisible(point)) {
            char code[16];
            std::snprintf(code, sizeof code, "\\u{%04X}", static_cast<unsigned>(point));
            text += code;
            at += length;
        } else {
            text.append(input, at, length);
            at += length;
        }
    }
    // Compares positions, not the count: an input of exactly 60 characters is whole, one of 61 is
    // not. An escape counts as one character, so the text itself can be longer than 60.
    whole = at == input.size();
    return text;
}

std::string length(const std::string& input) {
    return " (" + std::to_string(input.size()) + " bytes)";
}

}  // namespace

std::string escapedInput(const std::string& input) {
    bool whole = true;
    const std::string text = shown(input, whole);
    return whole ? text : text + "..." + length(input);
}

std::string quotedInput(const std::string& input) {
    bool whole = true;
    const std::string text = shown(input, whole);
    // The dots go inside the quotes and the length outside.
    return whole ? "'" + text + "'" : "'" + text + "...'" + length(input);
}
