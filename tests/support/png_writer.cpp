// tests/support/png_writer.cpp - PNG files written with libpng for tests.

#include "tests/support/png_writer.h"

#include <png.h>

#include <stdexcept>

namespace ovtest {
namespace {

// libpng's write callback: the io pointer is the output vector registered with png_set_write_fn,
// and each call appends to it.
void Append(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Output goes to memory, so there is nothing to flush.
void Flush(png_structp) {}

// Packs one row of samples at the image's bit depth, big-endian as PNG stores them.
std::vector<std::uint8_t> PackRow(const PngSpec& spec, int channels, int y)
{
    const std::size_t perRow = static_cast<std::size_t>(spec.width) * channels;
    // Bytes are rounded up per row: width 3 of 2-bit grey is 6 bits, or 1 byte.
    std::vector<std::uint8_t> row((perRow * spec.bitDepth + 7) / 8, 0);
    for (std::size_t i = 0; i < perRow; ++i) {
        const unsigned v = spec.samples[static_cast<std::size_t>(y) * perRow + i];
        if (spec.bitDepth == 16) {
            row[2 * i] = static_cast<std::uint8_t>(v >> 8);
            row[2 * i + 1] = static_cast<std::uint8_t>(v);
        } else if (spec.bitDepth == 8) {
            row[i] = static_cast<std::uint8_t>(v);
        } else {
            const std::size_t bit = i * spec.bitDepth;
            // Sub-byte samples fill each byte from its high bits: at depth 2, sample 1 sits at bit
            // 2 and shifts by 8 - 2 - 2 = 4.
            row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - spec.bitDepth - bit % 8));
        }
    }
    return row;
}

}  // namespace

std::vector<std::uint8_t> WritePng(const PngSpec& spec)
{
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // On any later libpng error, libpng jumps back here; the structs are destroyed and an
    // exception replaces the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the test image");
    }
    png_set_write_fn(png, &out, Append, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width), static_cast<png_uint_32>(spec.height),
                 spec.bitDepth, spec.colourType, spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // The palette is read in r, g, b triplets, and an incomplete last triplet is dropped: 7 bytes
    // make 2 entries.
    for (std::size_t i = 0; i + 2 < spec.palette.size(); i += 3)
        palette.push_back(png_color{spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // Palette alpha takes precedence; a transparent colour is used only when no palette alpha is
    // given.
    if (!spec.paletteAlpha.empty()) {
        png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()), nullptr);
    } else if (!spec.transparentColour.empty()) {
        png_color_16 colour{};
        if (spec.transparentColour.size() == 1) {
            colour.gray = spec.transparentColour[0];
        } else {
            colour.red = spec.transparentColour[0];
            colour.green = spec.transparentColour[1];
            colour.blue = spec.transparentColour[2];
        }
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);
    // The channel count is taken after IHDR is set: 4 for RGBA, 1 for a palette.
    const int channels = png_get_channels(png, info);
    std::vector<std::vector<std::uint8_t>> rows;
    // The rows stay alive in their vector while png_write_image reads them through the pointers,
    // once per interlace pass when interlaced.
    for (int y = 0; y < spec.height; ++y) rows.push_back(PackRow(spec, channels, y));
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<PngChunk> PngChunks(const std::vector<std::uint8_t>& file)
{
    std::vector<PngChunk> chunks;
    // Chunks start after the 8-byte signature; each has 12 bytes of length, type and CRC around
    // its data. An IHDR at 8 with length 13 puts the next chunk at 33.
    std::size_t at = 8;
    while (at + 12 <= file.size()) {
        const std::size_t length = (static_cast<std::size_t>(file[at]) << 24) | (file[at + 1] << 16) |
                                   (file[at + 2] << 8) | file[at + 3];
        // The walk stops at the first chunk whose data or CRC runs past the end of the file.
        if (at + 12 + length > file.size()) break;
        chunks.push_back({at, length, std::string(reinterpret_cast<const char*>(&file[at + 4]), 4)});
        at += 12 + length;
    }
    return chunks;
}

}  // namespace ovtest
