/*
 * Builds an animated GIF byte by byte: the constructor opens the file and writes the header and
 * loop block, addFrame appends one self-contained image, and close writes the trailer. A frame's
 * pixels become palette indices in medianCut, then LZW codes in compress, which CodeWriter packs
 * into sub-blocks in memory before put sends them to the file. All output passes through put,
 * which throws on a short write. close must come last, since it gives up the handle that the other
 * calls write to.
 */
#include "images/gif_stream.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "images/median_cut.h"
#include "images/write_error.h"

namespace {

constexpr int kColourBits = 8;
// Codes 0 to 255 stand for single bytes, so clear is 256, end is 257 and the first run of two
// bytes gets 258.
constexpr int kClearCode = 1 << kColourBits;
constexpr int kEndCode = kClearCode + 1;
constexpr int kMaxCode = 4095;  // 12-bit codes

// Packs variable-width codes, least significant bit first, into data
// sub-blocks of at most 255 bytes.
class CodeWriter {
  public:
    explicit CodeWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void write(int code, int bits) {
        // Fewer than 8 bits are left over from the call before, so with a code of at most 12 bits
        // the 32-bit buffer cannot overflow.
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
    // Call once, after the end code: the last partial byte goes out with zero bits on top, then
    // the last short block.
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
        // An empty block must not be written: its length byte would be 0, which readers take for
        // the terminator.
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

// LZW with a code tree: next[code][byte] is the code of that run plus byte.
std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& indices) {
    std::vector<std::uint8_t> out;
    out.push_back(kColourBits);  // minimum code size
    CodeWriter writer(out);
    // 0 can mean "no entry" because the codes stored here start at 258.
    std::vector<std::uint16_t> next(static_cast<std::size_t>(kMaxCode + 1) * 256, 0);
    int codeSize = kColourBits + 1;
    int maxCode = kEndCode;
    // For the indices 5 5 5 5 the codes are 256, 5, 258, 5, 257: the second 5 creates 258 for "5
    // 5", which the third then matches.
    writer.write(kClearCode, codeSize);
    int run = -1;
    for (const std::uint8_t value : indices) {
        if (run < 0) {
            run = value;
        } else if (std::uint16_t code = next[static_cast<std::size_t>(run) * 256 + value];
                   code != 0) {
            run = code;
        } else {
            writer.write(run, codeSize);
            next[static_cast<std::size_t>(run) * 256 + value] =
                static_cast<std::uint16_t>(++maxCode);
            // The width grows once the newest code no longer fits: making 512 moves from 9 to 10
            // bits.
            if (maxCode >= (1 << codeSize)) {
                ++codeSize;
            }
            // The table is full. The clear code still goes out at the old 12-bit width, as the
            // decoder resets its width only after reading it.
            if (maxCode == kMaxCode) {
                writer.write(kClearCode, codeSize);
                std::fill(next.begin(), next.end(), 0);
                codeSize = kColourBits + 1;
                maxCode = kEndCode;
            }
            // The byte that broke the match starts the next run; its code has not been written
            // yet.
            run = value;
        }
    }
    writer.write(run, codeSize);
    // The decoder makes an entry for that last code too and may widen its
    // codes for it: the end code comes at the width it then expects.
    if (maxCode + 1 >= (1 << codeSize) && codeSize < 12) {
        ++codeSize;
    }
    writer.write(kEndCode, codeSize);
    writer.finish();
    return out;
}

}  // namespace

GifStream::GifStream(const std::string& path, int width, int height, int delayCentiseconds)
    : path_(path), width_(width), height_(height), delay_(delayCentiseconds) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        fail();
    }
    put("GIF89a", 6);
    putWord(width);
    putWord(height);
    // No global colour table; 8 bits of colour resolution, as giflib writes.
    putByte(0x70);
    putByte(0);
    putByte(0);
    // The application extension that makes viewers loop the animation forever.
    const std::uint8_t loop[] = {0x21, 0xff, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                 'E',  '2',  '.', '0', 3,   1,   0,   0,   0};
    put(loop, sizeof loop);
}

GifStream::~GifStream() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

// The frame must hold at least width_ x height_ pixels, as the file's size is used and not the
// frame's own.
void GifStream::addFrame(const Image& frame) {
    const MedianCutPalette palette = medianCut(frame.rgba, width_, height_);
    // Graphic control: no disposal, the delay, no transparency.
    const std::uint8_t control[] = {0x21,
                                    0xf9,
                                    4,
                                    0x04,
                                    static_cast<std::uint8_t>(delay_ & 0xff),
                                    static_cast<std::uint8_t>(delay_ >> 8),
                                    0,
                                    0};
    // 0x04 is disposal method 1 in bits 2 to 4. The delay is low byte first: 300 becomes 0x2c,
    // 0x01.
    put(control, sizeof control);
    putByte(0x2c);
    putWord(0);
    putWord(0);
    putWord(width_);
    putWord(height_);
    putByte(0x80 | (kColourBits - 1));  // a local colour table of 256 entries
    // The descriptor promises 256 entries, so all are written even when the picture uses fewer.
    for (const auto& colour : palette.colours) {
        put(colour.data(), 3);
    }
    const std::vector<std::uint8_t> data = compress(palette.indices);
    put(data.data(), data.size());
}

void GifStream::close() {
    putByte(0x3b);
    std::FILE* file = file_;
    // Cleared before anything below can throw, so the destructor does not close the file a second
    // time.
    file_ = nullptr;
    // Buffered data may fail to reach the disk only now. The result is kept so that the file is
    // closed before the failure is reported.
    const bool written = std::fflush(file) == 0 && std::ferror(file) == 0;
    if (std::fclose(file) != 0 || !written) {
        fail();
    }
}

void GifStream::put(const void* bytes, std::size_t count) {
    if (std::fwrite(bytes, 1, count, file_) != count) {
        fail();
    }
}

void GifStream::putByte(int byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    put(&b, 1);
}

void GifStream::putWord(int word) {
    putByte(word & 0xff);
    putByte(word >> 8);
}

void GifStream::fail() const {
    throw writeError("GIF", path_);
}
