#include "images/gif_frame.h"

#include <cstring>

namespace {

constexpr int kColourBits = 8;
constexpr int kClearCode = 1 << kColourBits;
constexpr int kEndCode = kClearCode + 1;
constexpr int kMaxCode = 4095;  // 12-bit codes

// Packs variable-width codes, least significant bit first, into data
// sub-blocks of at most 255 bytes.
class CodeWriter {
  public:
    explicit CodeWriter(std::vector<std::uint8_t>& out) : out_(out) { block_.reserve(255); }
    void write(int code, int bits) {
        buffer_ |= static_cast<std::uint32_t>(code) << bitCount_;
        bitCount_ += bits;
        while (bitCount_ >= 8) {
            block_.push_back(static_cast<std::uint8_t>(buffer_ & 0xff));
            buffer_ >>= 8;
            bitCount_ -= 8;
            if (block_.size() == 255) {
                flushBlock();
            }
        }
    }
    void finish() {
        if (bitCount_ > 0) {
            block_.push_back(static_cast<std::uint8_t>(buffer_ & 0xff));
            buffer_ = 0;
            bitCount_ = 0;
        }
        flushBlock();
        out_.push_back(0);  // block terminator
    }

  private:
    void flushBlock() {
        if (!block_.empty()) {
            out_.push_back(static_cast<std::uint8_t>(block_.size()));
            out_.insert(out_.end(), block_.begin(), block_.end());
            block_.clear();
        }
    }
    std::vector<std::uint8_t>& out_;
    std::vector<std::uint8_t> block_;
    std::uint32_t buffer_ = 0;
    int bitCount_ = 0;
};

void append(std::vector<std::uint8_t>& out, const std::uint8_t* bytes, std::size_t count) {
    const std::size_t at = out.size();
    out.resize(at + count);
    std::memcpy(out.data() + at, bytes, count);
}

void putWord(std::vector<std::uint8_t>& out, int word) {
    out.push_back(static_cast<std::uint8_t>(word & 0xff));
    out.push_back(static_cast<std::uint8_t>(word >> 8));
}

}  // namespace

GifFrameEncoder::GifFrameEncoder() : next_(static_cast<std::size_t>(kMaxCode + 1) * 256, 0) {
    set_.reserve(kMaxCode + 1);
}

void GifFrameEncoder::encode(const Image& frame, int delayCentiseconds,
                             std::vector<std::uint8_t>& out) {
    medianCut(frame.rgba, frame.width, frame.height, palette_);
    out.clear();
    // Graphic control: no disposal, the delay, no transparent colour (giflib
    // writes its index as 255 all the same).
    const std::uint8_t control[] = {0x21,
                                    0xf9,
                                    4,
                                    0x04,
                                    static_cast<std::uint8_t>(delayCentiseconds & 0xff),
                                    static_cast<std::uint8_t>(delayCentiseconds >> 8),
                                    0xff,
                                    0};
    append(out, control, sizeof control);
    out.push_back(0x2c);
    putWord(out, 0);
    putWord(out, 0);
    putWord(out, frame.width);
    putWord(out, frame.height);
    out.push_back(0x80 | (kColourBits - 1));  // a local colour table of 256 entries
    for (const auto& colour : palette_.colours) {
        append(out, colour.data(), colour.size());
    }
    compress(palette_.indices, out);
}

// LZW, as giflib codes it: a clear code first, a new entry for each run
// extended by a byte, the codes widened as the table grows, and a clear code
// once the table is full.
void GifFrameEncoder::compress(const std::vector<std::uint8_t>& indices,
                               std::vector<std::uint8_t>& out) {
    out.push_back(kColourBits);  // minimum code size
    CodeWriter writer(out);
    const auto clearTable = [this] {
        for (const std::uint32_t entry : set_) {
            next_[entry] = 0;
        }
        set_.clear();
    };
    int codeSize = kColourBits + 1;
    int maxCode = kEndCode;
    writer.write(kClearCode, codeSize);
    int run = -1;
    for (const std::uint8_t value : indices) {
        if (run < 0) {
            run = value;
            continue;
        }
        const auto entry = static_cast<std::uint32_t>(run) * 256 + value;
        if (const std::uint16_t code = next_[entry]; code != 0) {
            run = code;
            continue;
        }
        writer.write(run, codeSize);
        next_[entry] = static_cast<std::uint16_t>(++maxCode);
        set_.push_back(entry);
        if (maxCode >= (1 << codeSize)) {
            ++codeSize;
        }
        if (maxCode == kMaxCode) {
            writer.write(kClearCode, codeSize);
            clearTable();
            codeSize = kColourBits + 1;
            maxCode = kEndCode;
        }
        run = value;
    }
    clearTable();
    writer.write(run, codeSize);
    // The decoder makes an entry for that last code too and may widen its
    // codes for it: the end code comes at the width it then expects.
    if (maxCode + 1 >= (1 << codeSize) && codeSize < 12) {
        ++codeSize;
    }
    writer.write(kEndCode, codeSize);
    writer.finish();
}
