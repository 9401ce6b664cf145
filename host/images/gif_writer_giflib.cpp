/*
 * Implements GifWriter on giflib, which does the palette choice, the compression and the file
 * format. The constructor opens the file and writes the screen descriptor and loop extension,
 * addFrame quantizes and appends one picture, and close ends the file. The calls share the handle
 * gif_, which close sets to null, so no frame may follow it. giflib reports errors as codes, and
 * fail turns them into exceptions.
 */
#include "images/gif_writer.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "images/write_error.h"

namespace {

constexpr int kPaletteSize = 256;

// The application extension that makes viewers loop the animation forever.
void putLoopForever(GifFileType* gif, int& error) {
    // Eleven characters are sent, without the terminating zero. In the second block 1 is the
    // sub-block's id and the two zeros are the loop count, 0 meaning endless.
    static const char kNetscape[] = "NETSCAPE2.0";
    static const unsigned char kLoopCountZero[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 11, kNetscape) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 3, kLoopCountZero) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif) == GIF_ERROR) {
        // Written only on failure, so the caller must pass it in as 0.
        error = gif->Error;
    }
}

}  // namespace

GifWriter::GifWriter(const std::string& path, int width, int height, double delaySeconds)
    : path_(path), width_(width), height_(height), delay_(delayCentiseconds(delaySeconds)) {
    // Opened here rather than by giflib, which would make the file private
    // to its owner; the other outputs get the usual permissions too.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) {
        fail(E_GIF_ERR_OPEN_FAILED);
    }
    int error = 0;
    gif_ = EGifOpenFileHandle(fd, &error);
    if (gif_ == nullptr) {
        ::close(fd);
        fail(error);
    }
    // Must come before the screen descriptor, because giflib writes the file's signature together
    // with it.
    EGifSetGifVersion(gif_, true);
    if (EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) == GIF_ERROR) {
        fail(gif_->Error);
    }
    putLoopForever(gif_, error);
    if (error != 0) {
        fail(error);
    }
}

GifWriter::~GifWriter() {
    if (gif_ != nullptr) {
        // The error is dropped, as a destructor should not throw; call close to learn of a failed
        // write.
        EGifCloseFile(gif_, nullptr);
    }
}

void GifWriter::addFrame(const Image& frame) {
    const auto pixels = static_cast<std::size_t>(width_) * height_;
    std::vector<GifByteType> red(pixels), green(pixels), blue(pixels), indices(pixels);
    // giflib's quantizer takes each channel as a separate plane; alpha is left out.
    for (std::size_t i = 0; i < pixels; ++i) {
        red[i] = frame.rgba[i * 4];
        green[i] = frame.rgba[i * 4 + 1];
        blue[i] = frame.rgba[i * 4 + 2];
    }
    GifColorType palette[kPaletteSize] = {};
    int colours = kPaletteSize;
    // The quantizer returns no error code of its own, so one is supplied here.
    if (GifQuantizeBuffer(width_, height_, &colours, red.data(), green.data(), blue.data(),
                          indices.data(), palette) == GIF_ERROR) {
        fail(E_GIF_ERR_NOT_ENOUGH_MEM);
    }

    GraphicsControlBlock timing{};
    timing.DisposalMode = DISPOSE_DO_NOT;
    timing.DelayTime = delay_;
    timing.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const int extensionLength = static_cast<int>(EGifGCBToExtension(&timing, extension));

    // All 256 entries are passed whatever colours now holds, as giflib accepts only powers of two;
    // the unused ones stay black.
    ColorMapObject* map = GifMakeMapObject(kPaletteSize, palette);
    if (map == nullptr) {
        fail(E_GIF_ERR_NOT_ENOUGH_MEM);
    }
    // The control extension applies to the image after it, so it goes first. Failures are gathered
    // in ok instead of thrown, so that map is freed on every path.
    bool ok =
        EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, extensionLength, extension) != GIF_ERROR &&
        EGifPutImageDesc(gif_, 0, 0, width_, height_, false, map) != GIF_ERROR;
    for (int y = 0; ok && y < height_; ++y) {
        ok = EGifPutLine(gif_, &indices[static_cast<std::size_t>(y) * width_], width_) != GIF_ERROR;
    }
    GifFreeMapObject(map);
    if (!ok) {
        fail(gif_->Error);
    }
}

void GifWriter::close() {
    int error = 0;
    GifFileType* gif = gif_;
    // Cleared first, so that the destructor does not close the handle again if fail throws.
    gif_ = nullptr;
    if (EGifCloseFile(gif, &error) == GIF_ERROR) {
        fail(error);
    }
}

// Codes for failed file operations go to writeError; the others, such as lack of memory, get
// giflib's own text, which is null for a code it does not know.
void GifWriter::fail(int errorCode) const {
    if (errorCode == E_GIF_ERR_OPEN_FAILED || errorCode == E_GIF_ERR_WRITE_FAILED ||
        errorCode == E_GIF_ERR_DISK_IS_FULL || errorCode == E_GIF_ERR_CLOSE_FAILED) {
        throw writeError("GIF", path_);  // the system's reason, as for a full disk
    }
    const char* reason = GifErrorString(errorCode);
    throw std::runtime_error("cannot write GIF file '" + path_ +
                             "': " + (reason != nullptr ? reason : "unknown error"));
}
