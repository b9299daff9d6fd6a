// tools/fuurin_icons.cpp - the toy's desktop icons, drawn from one face of
// its strip: the face (18 x 36) scaled by area averaging to the icon's height
// and centred on a transparent square, for each of the usual sizes.
//
//   fuurin_icons STRIP.bmp FOLDER [FACE]
//
// writes FOLDER/hicolor/NxN/apps/fuurin.png for N = 16, 32, 48, 64, 128 and
// 256 (the layout of an icon theme, so the folder installs as it is). FACE
// is 0..10, default 0. Exit 0 when every icon is written, 1 otherwise, 2 for
// wrong arguments.
//
// DEPENDENCIES: tools/png_file (libpng).

#include "tools/png_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kFaceWidth = 18;
constexpr int kFaceHeight = 36;
constexpr int kFaces = 11;
constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};

// A little-endian field of 2 or 4 bytes (as 32 bits: anything above is shifted out).
unsigned Little(const std::vector<unsigned char>& d, std::size_t at, int bytes)
{
    unsigned v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | d[at + static_cast<std::size_t>(i)];
    return v;
}

// An uncompressed 24-bit BMP (the strip's format), rows top to bottom.
bool ReadBmp24(const std::string& file, ovTools::Picture& out)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return false;
    const unsigned offset = Little(d, 10, 4);
    const int width = static_cast<int>(Little(d, 18, 4));
    const int rawHeight = static_cast<int>(Little(d, 22, 4));
    const int height = std::abs(rawHeight);
    if (Little(d, 28, 2) != 24 || Little(d, 30, 4) != 0 || width <= 0 || height <= 0 || width > 4096 ||
        height > 4096)
        return false;
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    if (offset > d.size() || d.size() - offset < stride * static_cast<std::size_t>(height)) return false;
    out = ovTools::Picture(width, height, 3);
    for (int y = 0; y < height; ++y) {
        // Positive heights are stored bottom-up (a one-row file never gets here: the strip has 36).
        const int row = rawHeight > 0 ? height - 1 - y : y;
        const unsigned char* p = &d[offset + stride * static_cast<std::size_t>(row)];
        for (int x = 0; x < width; ++x) {
            std::uint8_t* q = out.At(x, y);
            q[0] = p[x * 3 + 2];
            q[1] = p[x * 3 + 1];
            q[2] = p[x * 3 + 0];
        }
    }
    return true;
}

// The face at the icon's size: every icon pixel is the average of the face's
// pixels under it, weighted by how much of each it covers.
ovTools::Picture Icon(const ovTools::Picture& strip, int face, int size)
{
    ovTools::Picture icon(size, size, 4);  // zeroed: transparent
    const int width = size / 2, height = size;
    const int left = (size - width) / 2;
    const double sx = static_cast<double>(kFaceWidth) / width, sy = static_cast<double>(kFaceHeight) / height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
            double sum[3] = {0, 0, 0}, area = 0;
            for (int v = static_cast<int>(y0); v < kFaceHeight && v < y1; ++v) {
                const double h = std::min<double>(v + 1, y1) - std::max<double>(v, y0);
                for (int u = static_cast<int>(x0); u < kFaceWidth && u < x1; ++u) {
                    const double w = (std::min<double>(u + 1, x1) - std::max<double>(u, x0)) * h;
                    const std::uint8_t* p = strip.At(face * kFaceWidth + u, v);
                    for (int c = 0; c < 3; ++c) sum[c] += p[c] * w;
                    area += w;
                }
            }
            std::uint8_t* q = icon.At(left + x, y);
            for (int c = 0; c < 3; ++c) q[c] = static_cast<std::uint8_t>(sum[c] / area + 0.5);
            q[3] = 255;
        }
    }
    return icon;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: fuurin_icons STRIP.bmp FOLDER [FACE]\n");
        return 2;
    }
    const int face = argc == 4 ? std::atoi(argv[3]) : 0;
    if (face < 0 || face >= kFaces) {
        std::fprintf(stderr, "fuurin_icons: FACE is 0..%d\n", kFaces - 1);
        return 2;
    }
    ovTools::Picture strip;
    if (!ReadBmp24(argv[1], strip) || strip.width < kFaces * kFaceWidth || strip.height < kFaceHeight) {
        std::fprintf(stderr, "fuurin_icons: %s is not the strip (a 24-bit BMP of %d faces of %d x %d)\n", argv[1],
                     kFaces, kFaceWidth, kFaceHeight);
        return 1;
    }
    for (int size : kSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const fs::path folder = fs::path(argv[2]) / "hicolor" / name / "apps";
        std::error_code error;
        fs::create_directories(folder, error);
        if (error || !ovTools::WritePng((folder / "fuurin.png").string(), Icon(strip, face, size))) {
            std::fprintf(stderr, "fuurin_icons: cannot write the %s icon in %s\n", name.c_str(), argv[2]);
            return 1;
        }
    }
    return 0;
}
