// tools/png_file.cpp - see png_file.h.

#include "tools/png_file.h"

#include <png.h>

#include <cstdio>

namespace ovTools {

bool WritePng(const std::string& file, const Picture& picture)
{
    // Rejects anything whose pixel count does not match its size, so a 2 by 2 RGB picture needs
    // exactly 12 bytes before any file is opened.
    if (picture.width <= 0 || picture.height <= 0 || (picture.channels != 3 && picture.channels != 4) ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height * picture.channels) {
        std::fprintf(stderr, "%s: not a whole picture\n", file.c_str());
        return false;
    }
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng jumps back here if a later write call fails, so this branch cleans up both failed
    // setup and failed writing.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return false;
    }
    png_init_io(png, f);
    // Compression is fixed at zlib's highest level.
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 picture.channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // At(0, y) is the start of row y, at byte y * width * channels, because rows are packed with
    // no padding.
    for (int y = 0; y < picture.height; ++y) png_write_row(png, picture.At(0, y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // A failed close is reported because buffered bytes may not reach the file.
    if (std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

bool ReadPng(const std::string& file, Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Asking for RGB or RGBA makes libpng convert gray, palette or 16-bit input to 8-bit samples.
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    Picture read(static_cast<int>(image.width), static_cast<int>(image.height), alpha ? 4 : 3);
    // A row stride of 0 lets libpng compute packed rows, matching Picture's layout.
    if (!png_image_finish_read(&image, nullptr, read.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    // The caller's picture is replaced only after a complete read.
    picture = std::move(read);
    return true;
}

}  // namespace ovTools
