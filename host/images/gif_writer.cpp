#include "images/gif_writer.h"

#include "images/write_error.h"

namespace {

void appendWord(std::vector<std::uint8_t>& out, int word) {
    out.push_back(static_cast<std::uint8_t>(word & 0xff));
    out.push_back(static_cast<std::uint8_t>(word >> 8));
}

}  // namespace

GifWriter::GifWriter(const std::string& path, int width, int height, double delaySeconds)
    : path_(path), delay_(delayCentiseconds(delaySeconds)) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        fail();
    }
    std::vector<std::uint8_t> header = {'G', 'I', 'F', '8', '9', 'a'};
    appendWord(header, width);
    appendWord(header, height);
    // No global colour table, 8 bits of colour resolution, and the size bits
    // of the absent table set, as giflib writes them; no background, no
    // aspect ratio.
    header.insert(header.end(), {0x77, 0, 0});
    // The application extension that makes viewers loop the animation forever.
    header.insert(header.end(), {0x21, 0xff, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.',
                                 '0', 3, 1, 0, 0, 0});
    put(header.data(), header.size());
}

GifWriter::~GifWriter() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void GifWriter::addFrame(const Image& frame) {
    encoder_.encode(frame, delay_, frameBytes_);
    addEncodedFrame(frameBytes_);
}

void GifWriter::addEncodedFrame(const std::vector<std::uint8_t>& bytes) {
    put(bytes.data(), bytes.size());
}

void GifWriter::close() {
    const std::uint8_t trailer = 0x3b;
    put(&trailer, 1);
    std::FILE* file = file_;
    file_ = nullptr;
    const bool written = std::fflush(file) == 0 && std::ferror(file) == 0;
    if (std::fclose(file) != 0 || !written) {
        fail();
    }
}

void GifWriter::put(const void* bytes, std::size_t count) {
    if (std::fwrite(bytes, 1, count, file_) != count) {
        fail();
    }
}

void GifWriter::fail() const {
    throw writeError("GIF", path_);
}
