// The GIF writer where giflib is not available: our own GifStream, which
// chooses the same palettes, so the pictures are the same.

#include "images/gif_stream.h"
#include "images/gif_writer.h"

GifWriter::GifWriter(const std::string& path, int width, int height, double delaySeconds)
    : path_(path), width_(width), height_(height), delay_(delayCentiseconds(delaySeconds)) {
    stream_ = std::make_unique<GifStream>(path, width, height, delay_);
}

GifWriter::~GifWriter() = default;

void GifWriter::addFrame(const Image& frame) {
    stream_->addFrame(frame);
}

void GifWriter::close() {
    stream_->close();
}
