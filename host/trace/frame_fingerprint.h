#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The fingerprint of one frame of a plug-in as its host sees it: 64-bit
// FNV-1a over the bytes of the frame's lines of the boundary trace, from
// "export redraw_driver" to "return redraw_driver", each with its newline,
// every NaN written "nan". The trace writes every call and every argument
// exactly, so two runs give the same fingerprint for a frame only when the
// plug-in made the same calls with the same bits in it; anyone holding a
// trace can compute it again. A NaN is one value here: the sign and payload
// of the NaN an operation makes are not the same on every platform (x86's
// differ from WebAssembly's), and the trace writes them.
class FrameFingerprint {
  public:
    void add(std::string_view line) {
        if (line.find("nan(") == std::string_view::npos) {
            fold(line);
            return;
        }
        // Word by word: "nan(0x...)" and "-nan(0x...)" as "nan".
        for (std::size_t start = 0; start < line.size();) {
            std::size_t end = line.find_first_of(" \n", start);
            end = end == std::string_view::npos ? line.size() : end;
            const std::string_view word = line.substr(start, end - start);
            fold(isNan(word) ? std::string_view("nan") : word);
            fold(line.substr(end, end < line.size() ? 1 : 0));
            start = end + 1;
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
    void fold(std::string_view bytes) {
        for (const char c : bytes) {
            value_ ^= static_cast<unsigned char>(c);
            value_ *= kPrime;
        }
    }

    // A NaN as hexFloat writes it.
    static bool isNan(std::string_view word) {
        if (!word.empty() && word[0] == '-') {
            word.remove_prefix(1);
        }
        return word.size() > 7 && word.substr(0, 6) == "nan(0x" && word.back() == ')';
    }

    static constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325ULL;
    static constexpr std::uint64_t kPrime = 0x100000001b3ULL;

    std::uint64_t value_ = kOffsetBasis;
};
