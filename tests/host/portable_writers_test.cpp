// What the Windows build writes without libpng and giflib must decode to the
// same pixels as the Linux build's files: its hexadecimal floats against
// glibc's "%a", its median cut against giflib's, its GIF files decoded by
// giflib against giflib's own.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "decoded_pictures.h"
#include "host_run.h"
#include "images/gif_stream.h"
#include "images/gif_writer.h"
#include "images/image.h"
#include "images/median_cut.h"
#include "trace/hex_float.h"

namespace {

std::string glibcHex(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

TEST(HexFloat, MatchesGlibcAndReadsBackExactly) {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -2.5,
                                  0.1,
                                  1.0 / 3.0,
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min() * 12345,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity()};
    std::mt19937_64 random(20261223);
    for (int i = 0; i < 200000; ++i) {
        double v = 0;
        const std::uint64_t bits = random();
        std::memcpy(&v, &bits, sizeof v);
        if (v == v) {
            values.push_back(v);
        }
    }
    for (double v : values) {
        const std::string text = hexFloat(v);
        ASSERT_EQ(text, glibcHex(v));
        double back = 0;
        ASSERT_TRUE(parseHexFloat(text, back)) << text;
        ASSERT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text;
    }
    // NaNs keep their sign and payload.
    for (std::uint64_t bits : {0x7ff8000000000000ull, 0xfff0000000000001ull}) {
        double nan = 0, back = 0;
        std::memcpy(&nan, &bits, sizeof nan);
        ASSERT_TRUE(parseHexFloat(hexFloat(nan), back)) << hexFloat(nan);
        EXPECT_EQ(std::memcmp(&back, &nan, sizeof nan), 0) << hexFloat(nan);
    }
    EXPECT_EQ(hexFloat(std::numeric_limits<double>::quiet_NaN()), "nan(0x8000000000000)");
    double ignored = 0;
    for (const char* bad : {"", "1.5", "0x1.p+0", "0x2p+0", "0x1.8p", "0x1.8q+1", "0x0p+5",
                            "0x1.00000000000000p+0", "0x1p+1024", "nan(0x0)"}) {
        EXPECT_FALSE(parseHexFloat(bad, ignored)) << bad;
    }
}

struct Picture {
    const char* name;
    Image image;
};

// Noise reaches every cell of the histogram; the gradient and the few flat
// colours end the subdivision early, with fewer than 256 colours.
std::vector<Picture> pictures() {
    std::vector<Picture> result;
    for (unsigned seed : {1u, 2u}) {
        Image noise(97, 61);
        std::mt19937 random(seed);
        for (auto& byte : noise.rgba) {
            byte = static_cast<std::uint8_t>(random());
        }
        result.push_back({seed == 1 ? "noise 1" : "noise 2", noise});
    }
    Image gradient(256, 40);
    for (int y = 0; y < gradient.height; ++y) {
        for (int x = 0; x < gradient.width; ++x) {
            std::uint8_t* p = gradient.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y * 6);
            p[2] = static_cast<std::uint8_t>(255 - x);
            p[3] = 255;
        }
    }
    result.push_back({"gradient", gradient});
    Image flat(50, 50, 0xf0f0eb);
    for (int y = 10; y < 30; ++y) {
        for (int x = 5; x < 45; ++x) {
            std::uint8_t* p = flat.pixel(x, y);
            p[0] = x < 25 ? 204 : 127;
            p[1] = x < 25 ? 76 : 153;
            p[2] = 204;
        }
    }
    result.push_back({"three colours", flat});
    return result;
}

TEST(MedianCut, ChoosesWhatGiflibChooses) {
    for (const Picture& picture : pictures()) {
        SCOPED_TRACE(picture.name);
        const Image& image = picture.image;
        const auto pixels = static_cast<std::size_t>(image.width) * image.height;
        std::vector<GifByteType> red(pixels), green(pixels), blue(pixels), indices(pixels);
        for (std::size_t i = 0; i < pixels; ++i) {
            red[i] = image.rgba[i * 4];
            green[i] = image.rgba[i * 4 + 1];
            blue[i] = image.rgba[i * 4 + 2];
        }
        GifColorType palette[256] = {};
        int size = 256;
        ASSERT_EQ(GifQuantizeBuffer(image.width, image.height, &size, red.data(), green.data(),
                                    blue.data(), indices.data(), palette),
                  GIF_OK);
        const MedianCutPalette ours = medianCut(image.rgba, image.width, image.height);
        EXPECT_EQ(ours.size, size);
        for (int i = 0; i < 256; ++i) {
            const bool used = i < size;
            EXPECT_EQ(ours.colours[i][0], used ? palette[i].Red : 0) << "entry " << i;
            EXPECT_EQ(ours.colours[i][1], used ? palette[i].Green : 0) << "entry " << i;
            EXPECT_EQ(ours.colours[i][2], used ? palette[i].Blue : 0) << "entry " << i;
        }
        EXPECT_TRUE(std::equal(indices.begin(), indices.end(), ours.indices.begin()));
    }
}

DecodedGif decode(const std::string& path) {
    DecodedGif result;
    if (!decodeGif(path, result)) {
        ADD_FAILURE() << "giflib cannot read " << path;
    }
    return result;
}

// All the pictures of one size as frames of one animation, through both
// writers; the noise frames make long LZW streams that fill the code table.
TEST(GifStream, DecodesToTheSamePixelsAsGiflibsFile) {
    TempDir dir;
    const std::vector<Picture> all = pictures();
    const std::vector<Image> frames = {all[0].image, all[1].image, all[0].image};
    const int width = frames[0].width, height = frames[0].height;
    GifWriter giflib(dir / "giflib.gif", width, height, 0.03125);
    GifStream ours(dir / "ours.gif", width, height, GifWriter::delayCentiseconds(0.03125));
    for (const Image& frame : frames) {
        giflib.addFrame(frame);
        ours.addFrame(frame);
    }
    giflib.close();
    ours.close();
    const DecodedGif expected = decode(dir / "giflib.gif");
    const DecodedGif actual = decode(dir / "ours.gif");
    ASSERT_EQ(actual.frames.size(), frames.size());
    EXPECT_EQ(actual.frames, expected.frames);
    EXPECT_EQ(actual.delays, expected.delays);
    EXPECT_TRUE(actual.loops);

    for (const Picture& picture : {all[2], all[3]}) {
        SCOPED_TRACE(picture.name);
        const Image& image = picture.image;
        GifWriter one(dir / "one-giflib.gif", image.width, image.height, 0.5);
        GifStream two(dir / "one-ours.gif", image.width, image.height, 50);
        one.addFrame(image);
        two.addFrame(image);
        one.close();
        two.close();
        EXPECT_EQ(decode(dir / "one-ours.gif").frames, decode(dir / "one-giflib.gif").frames);
    }
}

}  // namespace
