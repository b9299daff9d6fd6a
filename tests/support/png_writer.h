// tests/support/png_writer.h - PNG files of any colour type, bit depth and
// interlace written with libpng, for the image reader's tests; and the
// chunk walk the damage tests cut and edit at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ovtest {

struct PngSpec {
    int width = 0;
    int height = 0;
    int colourType = 0;                   // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::uint16_t> samples;   // channel values row by row (palette: indices)
    std::vector<std::uint8_t> palette;    // r, g, b per entry
    std::vector<std::uint8_t> paletteAlpha;  // tRNS for a palette
    std::vector<std::uint16_t> transparentColour;  // tRNS for grey (1 value) or RGB (3)
};

std::vector<std::uint8_t> WritePng(const PngSpec& spec);

struct PngChunk {
    std::size_t offset;   // of its length field
    std::size_t length;   // of its data
    std::string type;
};
// The chunks after the signature, as far as they are whole.
std::vector<PngChunk> PngChunks(const std::vector<std::uint8_t>& file);

}  // namespace ovtest
