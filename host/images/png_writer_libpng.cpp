#include "images/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "images/write_error.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    // libpng wants no return from here; unwinding through it as C++ is not
    // safe, so it jumps back to writePng, which throws.
    (void)message;
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Kept apart from writePng so that nothing with a destructor lives between
// setjmp and a possible longjmp.
bool writeRows(png_structp png, png_infop info, std::FILE* file, int width, int height,
               png_bytep* rows) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

void writePng(const std::string& path, const Image& image) {
    errno = 0;  // what a failure leaves here is its reason
    const auto fail = [&path] { return writeError("PNG", path); };
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        throw fail();
    }
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        throw fail();
    }

    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    std::vector<png_byte> rgb(rowBytes * image.height);
    std::vector<png_bytep> rows(image.height);
    for (int y = 0; y < image.height; ++y) {
        rows[y] = &rgb[y * rowBytes];
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            rows[y][x * 3] = p[0];
            rows[y][x * 3 + 1] = p[1];
            rows[y][x * 3 + 2] = p[2];
        }
    }
    const bool written = writeRows(png, info, file.get(), image.width, image.height, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!written || std::fflush(file.get()) != 0 || std::ferror(file.get()) != 0) {
        throw fail();
    }
    if (std::fclose(file.release()) != 0) {
        throw fail();
    }
}
