// platform/core/png.cpp - decoding a PNG file's bytes into a bitmap.
//
// Every colour type and bit depth libpng reads: palette (1, 2, 4, 8 bits),
// grey (1 to 16), grey with alpha, RGB and RGB with alpha (8, 16), with or
// without a tRNS chunk, interlaced or not. Colours are cut to 8 bits per
// channel; 16-bit samples are scaled, not truncated. The alpha of each pixel
// reduces to one bit: a pixel less than half opaque (alpha below 128) is
// transparent and is marked in the bitmap's transparency plane; every other
// pixel is drawn opaque with its colour. A file without an alpha channel or
// a tRNS chunk decodes to a bitmap without a plane, like a BMP.
//
// Nothing in the file is trusted. Sizes are checked before anything is
// allocated for them: each side 1..65535, at most kMaxBitmapPixels pixels,
// and no more rows than the file's bytes could inflate to (deflate expands
// at most 1032 to 1, and every row needs a filter byte). A palette index
// past the palette, a wrong CRC on a critical chunk, a file cut short at any
// point before IEND, and every error libpng reports give no bitmap and a
// reason (BmpFailureReason).
//
// libpng reports errors by longjmp. The frame that calls setjmp holds no
// object with a destructor; everything it allocates hangs off the Decoder,
// which lives in the caller's frame and is cleaned up there on every path.
//
// LIMITATIONS: gamma, colour profiles and the background chunk are ignored
// (colours are taken as stored); the partial opacity of pixels at or above
// half is dropped.
// DEPENDENCIES: libpng.

#include "platform/core/gdi_internal.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ovPlatform::detail {
namespace {

// The reason of the last failure of this thread, for BmpFailureReason.
thread_local char pngReason[160];

struct Decoder {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    PlatformGdiObject* bitmap = nullptr;   // owned until handed out
    std::vector<std::uint8_t> indices;     // palette images: one index per pixel
    std::vector<png_bytep> rows;
    const char* reason = nullptr;          // a reason of our own (a static text)

    ~Decoder()
    {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (bitmap) {
            bitmap->magic = 0;
            delete bitmap;
        }
    }
};

void OnError(png_structp png, png_const_charp message)
{
    auto* d = static_cast<Decoder*>(png_get_error_ptr(png));
    if (!d->reason) std::snprintf(pngReason, sizeof(pngReason), "PNG: %s", message ? message : "damaged");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep out, png_size_t length)
{
    auto* d = static_cast<Decoder*>(png_get_io_ptr(png));
    if (length > d->size - d->at) {
        d->reason = "PNG file cut short";
        png_error(png, d->reason);
    }
    std::memcpy(out, d->data + d->at, length);
    d->at += length;
}

// Stops the decode with a reason of our own.
[[noreturn]] void Refuse(Decoder& d, const char* reason)
{
    d.reason = reason;
    png_error(d.png, reason);
}

// The whole decode, run under setjmp. Returns true with d.bitmap filled.
// Only plain values live in this frame; see the note at the top.
bool Run(Decoder& d)
{
    if (setjmp(png_jmpbuf(d.png))) return false;
    png_set_read_fn(d.png, &d, OnRead);
    png_read_info(d.png, d.info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(d.png, d.info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    if (width == 0 || height == 0 || width > 65535 || height > 65535) Refuse(d, "PNG width or height out of range");
    if (static_cast<long long>(width) * height > kMaxBitmapPixels) Refuse(d, "PNG image too large");
    const int channels = png_get_channels(d.png, d.info);
    const unsigned long long rowBytes = (static_cast<unsigned long long>(width) * depth * channels + 7) / 8;
    const unsigned long long inflated = static_cast<unsigned long long>(height) * (rowBytes + 1);
    if (inflated > static_cast<unsigned long long>(d.size) * 1032ull + 1024ull)
        Refuse(d, "PNG image larger than its data can hold");

    const bool palette = colourType == PNG_COLOR_TYPE_PALETTE;
    png_colorp entries = nullptr;
    int entryCount = 0;
    png_bytep entryAlpha = nullptr;
    int alphaCount = 0;
    if (palette) {
        if (!png_get_PLTE(d.png, d.info, &entries, &entryCount) || entryCount <= 0) Refuse(d, "PNG palette missing");
        png_get_tRNS(d.png, d.info, &entryAlpha, &alphaCount, nullptr);
        png_set_packing(d.png);  // 1, 2 and 4-bit indices one to a byte
    } else {
        if (depth == 16) png_set_scale_16(d.png);
        if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(d.png);
        if (png_get_valid(d.png, d.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(d.png);
        if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(d.png);
        png_set_bgr(d.png);  // B, G, R, A: a little-endian 0xAARRGGBB
        png_set_filler(d.png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    const std::size_t stride = png_get_rowbytes(d.png, d.info);
    if (stride != static_cast<std::size_t>(width) * (palette ? 1u : 4u)) Refuse(d, "PNG pixel layout not understood");

    d.bitmap = NewBitmap(static_cast<int>(width), static_cast<int>(height), palette ? depth : depth * channels);
    if (!d.bitmap) Refuse(d, "PNG image too large");
    d.rows.resize(height);
    if (palette) {
        d.indices.resize(static_cast<std::size_t>(width) * height);
        for (png_uint_32 y = 0; y < height; ++y) d.rows[y] = d.indices.data() + static_cast<std::size_t>(y) * width;
    } else {
        auto* first = reinterpret_cast<png_bytep>(d.bitmap->pixels.data());
        for (png_uint_32 y = 0; y < height; ++y) d.rows[y] = first + static_cast<std::size_t>(y) * stride;
    }
    png_read_image(d.png, d.rows.data());
    png_read_end(d.png, nullptr);

    // Colours and the transparency plane.
    const std::size_t count = static_cast<std::size_t>(width) * height;
    std::uint32_t* pixels = d.bitmap->pixels.data();
    // A file that can say transparent (an alpha channel or a tRNS chunk)
    // gets a plane even when every pixel is opaque: its colours are meant
    // to be seen, including one that equals the key.
    const bool hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(d.png, d.info, PNG_INFO_tRNS);
    if (palette) {
        for (std::size_t i = 0; i < count; ++i) {
            const int index = d.indices[i];
            if (index >= entryCount) Refuse(d, "PNG palette index past the palette");
            const png_color& c = entries[index];
            pixels[i] = (static_cast<std::uint32_t>(c.red) << 16) | (static_cast<std::uint32_t>(c.green) << 8) | c.blue;
            if (index < alphaCount && entryAlpha[index] < 128) {
                pixels[i] |= 0xFF000000u;  // marked; moved to the plane below
            }
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t alpha = pixels[i] >> 24;
            pixels[i] = (pixels[i] & 0x00FFFFFFu) | (alpha < 128 ? 0xFF000000u : 0u);
        }
    }
    if (hasAlpha) {
        d.bitmap->transparent.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            d.bitmap->transparent[i] = (pixels[i] >> 24) ? 1 : 0;
            pixels[i] &= 0x00FFFFFFu;
        }
    }
    return true;
}

}  // namespace

bool IsPng(const std::uint8_t* data, std::size_t size)
{
    return data && size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

PlatformGdiObject* DecodePng(const std::uint8_t* data, std::size_t size)
{
    if (!IsPng(data, size)) {
        SetBmpFailureReason("not a PNG file");
        return nullptr;
    }
    pngReason[0] = '\0';
    Decoder d;
    d.data = data;
    d.size = size;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, OnError, OnWarning);
    if (d.png) d.info = png_create_info_struct(d.png);
    if (!d.png || !d.info) {
        SetBmpFailureReason("out of memory");
        return nullptr;
    }
    if (!Run(d)) {
        SetBmpFailureReason(d.reason ? d.reason : pngReason);
        return nullptr;
    }
    SetBmpFailureReason("");
    PlatformGdiObject* bitmap = d.bitmap;
    d.bitmap = nullptr;
    return bitmap;
}

}  // namespace ovPlatform::detail
