// What the host writes without a library must be what the library writes:
// its hexadecimal floats against glibc's "%a", its median cut against
// giflib's, its GIF files byte for byte against giflib's own.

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
    // The corners of the format: both zeros, the smallest normal and subnormal numbers, the
    // largest finite one and both infinities.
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
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(20261223);
    for (int i = 0; i < 200000; ++i) {
        double v = 0;
        // Random bits rather than random numbers spread the values evenly over all exponents,
        // subnormal ones included.
        const std::uint64_t bits = random();
        std::memcpy(&v, &bits, sizeof v);
        // Only a NaN differs from itself. NaNs are left out here because glibc's "%a" does not
        // print their payload; they have their own checks below.
        if (v == v) {
            values.push_back(v);
        }
    }
    for (double v : values) {
        const std::string text = hexFloat(v);
        ASSERT_EQ(text, glibcHex(v));
        double back = 0;
        ASSERT_TRUE(parseHexFloat(text, back)) << text;
        // Comparing bytes and not values matters for zero: -0.0 == 0.0 holds, so a lost sign would
        // go unseen.
        ASSERT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text;
    }
    // NaNs keep their sign and payload.
    for (std::uint64_t bits : {0x7ff8000000000000ull, 0xfff0000000000001ull}) {
        // The first pattern is a positive quiet NaN with only the top fraction bit set, the second
        // a negative signalling one with payload 1. They are moved by memcpy so that no arithmetic
        // can alter them.
        double nan = 0, back = 0;
        std::memcpy(&nan, &bits, sizeof nan);
        ASSERT_TRUE(parseHexFloat(hexFloat(nan), back)) << hexFloat(nan);
        EXPECT_EQ(std::memcmp(&back, &nan, sizeof nan), 0) << hexFloat(nan);
    }
    // The number in brackets is the 52-bit fraction field; a quiet NaN has its top bit set, which
    // is 0x8000000000000.
    EXPECT_EQ(hexFloat(std::numeric_limits<double>::quiet_NaN()), "nan(0x8000000000000)");
    double ignored = 0;
    // The parser must take only the form hexFloat writes. Among these are a point with no digits
    // after it, a leading digit of 2, a zero with an exponent, more than the 13 digits that hold
    // 52 bits, an exponent above 1023, and a NaN with payload 0, whose bits would be an infinity.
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
    // The order counts: the GifWriter test picks these by index and needs the two noise pictures,
    // which share one size, to come first.
    std::vector<Picture> result;
    for (unsigned seed : {1u, 2u}) {
        Image noise(97, 61);
        std::mt19937 random(seed);
        // The alpha bytes are random too. giflib is never given them, so medianCut can match it
        // only if alpha has no influence.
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
            // The last row is 39, so green ends at 234 and does not wrap round.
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
            // The rectangle is split at x = 25 into two colours that share their blue; the
            // background is the third.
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
        // giflib wants one plane for each colour, while Image interleaves four bytes a pixel.
        std::vector<GifByteType> red(pixels), green(pixels), blue(pixels), indices(pixels);
        for (std::size_t i = 0; i < pixels; ++i) {
            red[i] = image.rgba[i * 4];
            green[i] = image.rgba[i * 4 + 1];
            blue[i] = image.rgba[i * 4 + 2];
        }
        GifColorType palette[256] = {};
        // Goes in as the most colours allowed and comes back as the number chosen.
        int size = 256;
        ASSERT_EQ(GifQuantizeBuffer(image.width, image.height, &size, red.data(), green.data(),
                                    blue.data(), indices.data(), palette),
                  GIF_OK);
        const MedianCutPalette ours = medianCut(image.rgba, image.width, image.height);
        EXPECT_EQ(ours.size, size);
        for (int i = 0; i < 256; ++i) {
            // Entries past the chosen size must be zero in our palette, so the whole table is
            // compared and not just the part in use.
            const bool used = i < size;
            EXPECT_EQ(ours.colours[i][0], used ? palette[i].Red : 0) << "entry " << i;
            EXPECT_EQ(ours.colours[i][1], used ? palette[i].Green : 0) << "entry " << i;
            EXPECT_EQ(ours.colours[i][2], used ? palette[i].Blue : 0) << "entry " << i;
        }
        // Equal indices show that each pixel, and not only the palette, got the same choice.
        EXPECT_TRUE(std::equal(indices.begin(), indices.end(), ours.indices.begin()));
    }
}

DecodedGif decode(const std::string& path) {
    DecodedGif result;
    if (!decodeGif(path, result)) {
        // An ASSERT would need a function returning void, so the failure is recorded and the
        // result is still returned.
        ADD_FAILURE() << "giflib cannot read " << path;
    }
    return result;
}

// The animation giflib writes of the same frames, each with its own palette
// from giflib's own median cut: the reference for GifWriter's bytes.
void writeWithGiflib(const std::string& path, const std::vector<Image>& frames, int delay) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    // Asks for the GIF89a signature, which the extensions below belong to. It must come before the
    // screen descriptor, as that call writes the header.
    EGifSetGifVersion(gif, true);
    const int width = frames[0].width, height = frames[0].height;
    ASSERT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, nullptr), GIF_OK);
    static const char kNetscape[] = "NETSCAPE2.0";
    // The sub-block's id 1, then the loop count with its low byte first; a count of 0 repeats for
    // ever.
    static const unsigned char kLoopCountZero[3] = {1, 0, 0};
    ASSERT_EQ(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), GIF_OK);
    ASSERT_EQ(EGifPutExtensionBlock(gif, 11, kNetscape), GIF_OK);
    ASSERT_EQ(EGifPutExtensionBlock(gif, 3, kLoopCountZero), GIF_OK);
    ASSERT_EQ(EGifPutExtensionTrailer(gif), GIF_OK);
    for (const Image& frame : frames) {
        const auto pixels = static_cast<std::size_t>(width) * height;
        std::vector<GifByteType> red(pixels), green(pixels), blue(pixels), indices(pixels);
        for (std::size_t i = 0; i < pixels; ++i) {
            red[i] = frame.rgba[i * 4];
            green[i] = frame.rgba[i * 4 + 1];
            blue[i] = frame.rgba[i * 4 + 2];
        }
        GifColorType palette[256] = {};
        int colours = 256;
        ASSERT_EQ(GifQuantizeBuffer(width, height, &colours, red.data(), green.data(), blue.data(),
                                    indices.data(), palette),
                  GIF_OK);
        GraphicsControlBlock timing{};
        timing.DisposalMode = DISPOSE_DO_NOT;
        timing.DelayTime = delay;
        timing.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        const int length = static_cast<int>(EGifGCBToExtension(&timing, extension));
        // giflib accepts only powers of two as map sizes, so all 256 entries are written however
        // few colours were chosen; the rest are zero.
        ColorMapObject* map = GifMakeMapObject(256, palette);
        // A graphics control extension applies to the image that follows it, so it has to precede
        // the image descriptor.
        ASSERT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, length, extension), GIF_OK);
        ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, width, height, false, map), GIF_OK);
        for (int y = 0; y < height; ++y) {
            ASSERT_EQ(EGifPutLine(gif, &indices[static_cast<std::size_t>(y) * width], width),
                      GIF_OK);
        }
        // The image descriptor call made its own copy of the map, so this one is still ours to
        // free.
        GifFreeMapObject(map);
    }
    // Closing writes the trailer and flushes the file, so the bytes may be read only after it.
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

std::vector<std::uint8_t> bytesOf(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        // An int and not a char, so that a byte of 0xff is not taken for the end of the file.
        for (int c; (c = std::fgetc(f)) != EOF;) {
            bytes.push_back(static_cast<std::uint8_t>(c));
        }
        std::fclose(f);
    }
    return bytes;
}

// All the pictures of one size as frames of one animation; the noise frames
// make long LZW streams that fill the code table. One-frame files of the
// others.
TEST(GifWriter, WritesTheBytesGiflibWrites) {
    TempDir dir;
    const std::vector<Picture> all = pictures();
    const std::vector<std::vector<Image>> animations = {
        {all[0].image, all[1].image, all[0].image}, {all[2].image}, {all[3].image}};
    for (const std::vector<Image>& frames : animations) {
        const int width = frames[0].width, height = frames[0].height;
        {
            // The inner scope ends the writer's life before its file is read. Both files are
            // written anew for each animation.
            GifWriter ours(dir / "ours.gif", width, height, 0.03125);
            for (const Image& frame : frames) {
                ours.addFrame(frame);
            }
            ours.close();
        }
        // giflib's delay comes from GifWriter's own conversion, so the comparison covers how the
        // delay is stored but not how it is rounded.
        writeWithGiflib(dir / "giflib.gif", frames, GifWriter::delayCentiseconds(0.03125));
        const std::vector<std::uint8_t> expected = bytesOf(dir / "giflib.gif");
        // Without this, two unreadable files would compare as equal.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(bytesOf(dir / "ours.gif"), expected)
            << frames.size() << " frames of " << width << "x" << height;
        // Reading our file back through the decoder checks the frame count and the looping apart
        // from the byte comparison.
        const DecodedGif decoded = decode(dir / "ours.gif");
        EXPECT_EQ(decoded.frames.size(), frames.size());
        EXPECT_TRUE(decoded.loops);
    }
}

}  // namespace
