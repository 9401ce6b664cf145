// PNG output where libpng is not available: stb_image_write (header-only).

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "images/png_writer.h"
#include "images/write_error.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

// Receives encoded PNG data from stb in pieces; context is the vector writePng passes along, and
// the pieces join up in call order.
void append(void* context, void* data, int size) {
    auto& bytes = *static_cast<std::vector<unsigned char>*>(context);
    const auto* begin = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), begin, begin + size);
}

}  // namespace

void writePng(const std::string& path, const Image& image) {
    errno = 0;  // what a failure leaves here is its reason
    const auto fail = [&path] { return writeError("PNG", path); };
    // Widened before multiplying, so the product is not formed in int. Rows have no padding: a
    // width of 640 gives 1920 bytes.
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    std::vector<unsigned char> rgb(rowBytes * image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            unsigned char* q = &rgb[y * rowBytes + x * 3];
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
        }
    }
    std::vector<unsigned char> encoded;
    // The whole PNG is encoded in memory before the file is opened, so a failed encoding leaves a
    // file already at path untouched.
    if (stbi_write_png_to_func(append, &encoded, image.width, image.height, 3, rgb.data(),
                               static_cast<int>(rowBytes)) == 0) {
        throw fail();
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        throw fail();
    }
    // fwrite may only fill the stdio buffer; the flush brings out errors such as a full disk.
    const bool written = std::fwrite(encoded.data(), 1, encoded.size(), file) == encoded.size() &&
                         std::fflush(file) == 0;
    // fclose stands first in the test, so the file is closed even after a failed write.
    if (std::fclose(file) != 0 || !written) {
        throw fail();
    }
}
