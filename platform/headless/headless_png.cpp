// platform/headless/headless_png.cpp - the one PNG writer for screenshots of
// the headless backend (SavePng), used by the run tool, the text picture
// tool and tests.
// DEPENDENCIES: libpng.

#include "platform/headless/headless.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace ovPlatform::headless {
namespace {

// The rows written under setjmp; only plain values live in this frame.
bool WriteRows(png_structp png, png_infop info, const Image& image, int scale, std::vector<png_byte>& row)
{
    if (setjmp(png_jmpbuf(png))) return false;
    const int width = image.width * scale, height = image.height * scale;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const COLORREF c = image.Colour(x / scale, y / scale);
            row[static_cast<std::size_t>(x) * 3 + 0] = GetRValue(c);
            row[static_cast<std::size_t>(x) * 3 + 1] = GetGValue(c);
            row[static_cast<std::size_t>(x) * 3 + 2] = GetBValue(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool SavePng(const Image& image, const char* path, int scale)
{
    if (!path || image.width <= 0 || image.height <= 0 || scale < 1 || scale > 16) return false;
    if (image.pixels.size() < static_cast<std::size_t>(image.width) * image.height) return false;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    std::vector<png_byte> row(static_cast<std::size_t>(image.width) * scale * 3);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    if (ok) {
        png_init_io(png, f);
        ok = WriteRows(png, info, image, scale, row);
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (std::fclose(f) != 0) ok = false;
    if (!ok) std::remove(path);
    return ok;
}

}  // namespace ovPlatform::headless
