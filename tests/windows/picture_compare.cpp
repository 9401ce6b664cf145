// picture_compare DIR_A DIR_B: decodes the pictures two plugin-host runs
// wrote (every frame of animation.gif, contact-sheet.png and any
// frame-NNNN.png) and reports every pixel that differs, by file, frame and
// position. Exit status 0 when all decoded pixels are the same, 1 when any
// differ or a file is missing on one side, 2 on a usage or read error.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "decoded_pictures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPixelsListed = 20;  // per picture; all are counted

using Picture = DecodedPicture;

// Prints the differing pixels of one picture; gives their count.
long comparePictures(const std::string& what, const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) {
        std::printf("%s: sizes differ, %dx%d and %dx%d\n", what.c_str(), a.width, a.height, b.width,
                    b.height);
        // With no shared layout to index, every pixel of the larger picture counts as differing:
        // 4x2 against 3x3 gives max(24, 27) / 3 = 9.
        return static_cast<long>(std::max(a.rgb.size(), b.rgb.size()) / 3);
    }
    long differing = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            // Rows are stored one after another, three values to a pixel: at width 10, pixel (4,
            // 2) starts at (2 * 10 + 4) * 3 = 72. The cast comes before the multiplication so that
            // the product is not computed in int. The size check above lets one index serve both
            // pictures.
            const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 3;
            if (std::equal(&a.rgb[i], &a.rgb[i] + 3, &b.rgb[i])) {
                continue;
            }
            // Counting happens before the limit is tested, so the 21st difference is no longer
            // printed but still reaches the total.
            if (++differing <= kPixelsListed) {
                std::printf("%s: pixel (%d, %d): %d %d %d against %d %d %d\n", what.c_str(), x, y,
                            a.rgb[i], a.rgb[i + 1], a.rgb[i + 2], b.rgb[i], b.rgb[i + 1],
                            b.rgb[i + 2]);
            }
        }
    }
    if (differing > kPixelsListed) {
        std::printf("%s: ... %ld differing pixels in all\n", what.c_str(), differing);
    }
    return differing;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: picture_compare DIR_A DIR_B\n");
        return 2;
    }
    const fs::path dirA = argv[1], dirB = argv[2];
    std::vector<std::string> pngs;
    std::error_code error;
    for (const fs::path& dir : {dirA, dirB}) {
        // With the error_code overload, a directory that cannot be opened gives an empty range
        // instead of an exception.
        for (const auto& entry : fs::directory_iterator(dir, error)) {
            const std::string name = entry.path().filename().string();
            // Gathers the union of names, so a PNG present on one side only is still visited and
            // then reported by the decode loop, while one present on both is visited once.
            if (entry.path().extension() == ".png" &&
                std::find(pngs.begin(), pngs.end(), name) == pngs.end()) {
                pngs.push_back(name);
            }
        }
    }
    // Directory iteration has no specified order; sorting keeps the report order the same between
    // runs.
    std::sort(pngs.begin(), pngs.end());
    long differing = 0, compared = 0;
    int pictures = 0;
    // Forces exit status 1 even when no pixel differs; unequal frame counts or delays set it too.
    bool missing = false;
    for (const std::string& name : pngs) {
        Picture a, b;
        const bool haveA = decodePng((dirA / name).string(), a);
        const bool haveB = decodePng((dirB / name).string(), b);
        if (!haveA || !haveB) {
            std::printf("%s: missing or unreadable in %s\n", name.c_str(),
                        (haveA ? dirB : dirA).string().c_str());
            missing = true;
            continue;
        }
        differing += comparePictures(name, a, b);
        compared += static_cast<long>(a.rgb.size() / 3);
        ++pictures;
    }
    DecodedGif gifA, gifB;
    if (!decodeGif((dirA / "animation.gif").string(), gifA) ||
        !decodeGif((dirB / "animation.gif").string(), gifB)) {
        std::printf("animation.gif: missing or unreadable\n");
        return 2;
    }
    const std::vector<Picture>& framesA = gifA.frames;
    const std::vector<Picture>& framesB = gifB.frames;
    if (framesA.size() != framesB.size() || gifA.delays != gifB.delays) {
        std::printf("animation.gif: %zu and %zu frames, or other delays\n", framesA.size(),
                    framesB.size());
        missing = true;
    }
    // Only frames present on both sides are compared: with 10 and 12 frames, 0 to 9 are, and the
    // two extra ones add nothing to the pixel counts.
    for (std::size_t f = 0; f < std::min(framesA.size(), framesB.size()); ++f) {
        differing +=
            comparePictures("animation.gif frame " + std::to_string(f), framesA[f], framesB[f]);
        compared += static_cast<long>(framesA[f].rgb.size() / 3);
        ++pictures;
    }
    std::printf("%d pictures (%zu GIF frames, %zu PNG files), %ld pixels compared, %ld differ\n",
                pictures, std::min(framesA.size(), framesB.size()), pngs.size(), compared,
                differing);
    return differing == 0 && !missing ? 0 : 1;
}
