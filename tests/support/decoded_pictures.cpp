/*
 * Decodes PNG files through libpng's simplified interface and GIF files through giflib, both into
 * tightly packed RGB pixels that can be compared directly.
 */
#include "decoded_pictures.h"

#include <gif_lib.h>
#include <png.h>

#include <cstring>

bool decodePng(const std::string& path, DecodedPicture& picture) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        return false;
    }
    // The format has to be chosen between the two read calls: PNG_IMAGE_SIZE works from it, giving
    // width * height * 3 bytes here.
    png.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(png.width);
    picture.height = static_cast<int>(png.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

bool decodeGif(const std::string& path, DecodedGif& result) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) {
        return false;
    }
    if (DGifSlurp(gif) == GIF_ERROR) {
        // A failed read still leaves the handle to be closed; the result has not been touched yet.
        DGifCloseFile(gif, &error);
        return false;
    }
    for (int f = 0; f < gif->ImageCount; ++f) {
        const SavedImage& image = gif->SavedImages[f];
        const ColorMapObject* map =
            image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
        DecodedPicture picture;
        picture.width = image.ImageDesc.Width;
        picture.height = image.ImageDesc.Height;
        const int pixels = picture.width * picture.height;
        picture.rgb.resize(static_cast<std::size_t>(pixels) * 3);
        for (int i = 0; i < pixels; ++i) {
            const int index = image.RasterBits[i];
            // An index beyond the palette, or a frame with no palette at all, becomes black.
            const GifColorType colour =
                map != nullptr && index < map->ColorCount ? map->Colors[index] : GifColorType{};
            picture.rgb[i * 3] = colour.Red;
            picture.rgb[i * 3 + 1] = colour.Green;
            picture.rgb[i * 3 + 2] = colour.Blue;
        }
        // A frame and its delay are appended in the same pass, so they share an index; earlier
        // contents of result are kept.
        result.frames.push_back(std::move(picture));
        GraphicsControlBlock timing{};
        result.delays.push_back(
            DGifSavedExtensionToGCB(gif, f, &timing) == GIF_OK ? timing.DelayTime : -1);
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            // One matching block on any frame is enough. The length is checked first, so memcmp
            // stays within the block.
            result.loops |= block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0;
        }
    }
    DGifCloseFile(gif, &error);
    return true;
}
