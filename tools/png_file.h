// tools/png_file.h - PNG files for the project's picture tools: 8-bit RGB or
// RGBA pictures written the same way every time (no time or text chunks,
// fixed compression), and read back for comparisons.
//
// DEPENDENCIES: libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ovTools {

struct Picture {
    int width = 0;
    int height = 0;
    int channels = 3;                  // 3 RGB, 4 RGBA
    std::vector<std::uint8_t> pixels;  // rows top to bottom, channels interleaved

    Picture() = default;
    Picture(int w, int h, int c) : width(w), height(h), channels(c), pixels(static_cast<std::size_t>(w) * h * c) {}
    std::uint8_t* At(int x, int y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * channels]; }
    const std::uint8_t* At(int x, int y) const { return &pixels[(static_cast<std::size_t>(y) * width + x) * channels]; }
};

// false (and a line on standard error) when the file cannot be written.
bool WritePng(const std::string& file, const Picture& picture);
// false when the file is missing or not a PNG; any PNG comes back as 8-bit
// RGB, or RGBA when it has transparency.
bool ReadPng(const std::string& file, Picture& picture);

}  // namespace ovTools
