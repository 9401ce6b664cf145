#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The fingerprint of one frame of a plug-in as its host sees it: 64-bit
// FNV-1a over the bytes of the frame's lines of the boundary trace, from
// "export redraw_driver" to "return redraw_driver", each with its newline.
// The trace writes every call and every argument exactly, so two runs give
// the same fingerprint for a frame only when the plug-in made the same calls
// with the same bits; and anyone holding a trace can compute it again.
class FrameFingerprint {
  public:
    void add(std::string_view line) {
        for (const char c : line) {
            value_ ^= static_cast<unsigned char>(c);
            value_ *= kPrime;
        }
    }

    std::uint64_t value() const { return value_; }

    // Sixteen lower-case hex digits, as --fingerprints writes them.
    static std::string hex(std::uint64_t value) {
        static const char kDigits[] = "0123456789abcdef";
        std::string text(16, '0');
        for (int i = 15; i >= 0; --i, value >>= 4) {
            text[i] = kDigits[value & 0xf];
        }
        return text;
    }

  private:
    static constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325ULL;
    static constexpr std::uint64_t kPrime = 0x100000001b3ULL;

    std::uint64_t value_ = kOffsetBasis;
};
