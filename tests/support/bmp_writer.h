// tests/support/bmp_writer.h - BMP files built in memory for tests: every
// depth and compression the loader reads, from one picture of COLORREF pixels.
#pragma once

#include "platform/types.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ovtest {

// WriteBmp's switch maps each kind to a bit depth, a compression code and a header style.
enum class BmpKind {
    Pal1, Pal4, Pal8, Rle4, Rle8, Core8,  // palette formats (Core8: 12-byte header)
    Rgb555, Bitfields565, Rgb24, Rgb32, Bitfields32,
};

// The pixels hold width * height entries; At indexes them row by row without a range check.
struct Picture {
    int width;
    int height;
    std::vector<COLORREF> pixels;  // top row first
    COLORREF At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Writes little-endian into bytes that already exist; b must hold at least at + 2 bytes.
inline void Put16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
// These grow the buffer first, then fill the new tail with Put16 or Put32.
inline void Append16(std::vector<std::uint8_t>& b, unsigned v) { b.resize(b.size() + 2); Put16(b, b.size() - 2, v); }
inline void Append32(std::vector<std::uint8_t>& b, std::uint32_t v) { b.resize(b.size() + 4); Put32(b, b.size() - 4, v); }

// Builds a file of the picture. Palette formats use the picture's distinct
// colours in order of appearance (at most 2, 16 or 256 of them).
inline std::vector<std::uint8_t> WriteBmp(const Picture& p, BmpKind kind, bool topDown = false)
{
    // A linear search builds the palette in order of first appearance: red, blue, red gives
    // palette {red, blue} and index {0, 1, 0}.
    std::vector<COLORREF> palette;
    std::vector<int> index(p.pixels.size());
    for (std::size_t i = 0; i < p.pixels.size(); ++i) {
        std::size_t k = 0;
        while (k < palette.size() && palette[k] != p.pixels[i]) ++k;
        if (k == palette.size()) palette.push_back(p.pixels[i]);
        index[i] = static_cast<int>(k);
    }
    int bpp = 8;
    std::uint32_t compression = 0;
    bool core = false;
    bool paletted = true;
    std::uint32_t masks[3] = {0, 0, 0};
    switch (kind) {
    case BmpKind::Pal1: bpp = 1; break;
    case BmpKind::Pal4: bpp = 4; break;
    case BmpKind::Pal8: bpp = 8; break;
    // BMP compression codes: 1 is RLE8, 2 is RLE4, 3 is BITFIELDS, and 0 is uncompressed.
    case BmpKind::Rle4: bpp = 4; compression = 2; break;
    case BmpKind::Rle8: bpp = 8; compression = 1; break;
    case BmpKind::Core8: bpp = 8; core = true; break;
    case BmpKind::Rgb555: bpp = 16; paletted = false; break;
    case BmpKind::Bitfields565: bpp = 16; paletted = false; compression = 3; masks[0] = 0xF800; masks[1] = 0x07E0; masks[2] = 0x001F; break;
    case BmpKind::Rgb24: bpp = 24; paletted = false; break;
    case BmpKind::Rgb32: bpp = 32; paletted = false; break;
    // These masks put red in byte 1, green in byte 2 and blue in byte 3, which the 32-bit packing
    // below matches.
    case BmpKind::Bitfields32: bpp = 32; paletted = false; compression = 3; masks[0] = 0x0000FF00; masks[1] = 0x00FF0000; masks[2] = 0xFF000000; break;
    }
    // Zero-filled 14-byte file header; the file size at offset 2 and the pixel offset at 10 are
    // filled in once they are known.
    std::vector<std::uint8_t> b(14, 0);
    b[0] = 'B';
    b[1] = 'M';
    if (core) {
        // Core header: 4 + 2 + 2 + 2 + 2 = 12 bytes. Its height is never negative, so topDown is
        // ignored and core files are always bottom-up.
        Append32(b, 12);
        Append16(b, static_cast<unsigned>(p.width));
        Append16(b, static_cast<unsigned>(p.height));
        Append16(b, 1);
        Append16(b, static_cast<unsigned>(bpp));
    } else {
        Append32(b, 40);
        Append32(b, static_cast<std::uint32_t>(p.width));
        // A negative height marks rows stored top row first.
        Append32(b, static_cast<std::uint32_t>(topDown ? -p.height : p.height));
        Append16(b, 1);
        Append16(b, static_cast<unsigned>(bpp));
        Append32(b, compression);
        Append32(b, 0);  // image size
        Append32(b, 2835);
        Append32(b, 2835);
        // Colours used is the palette length; direct-colour files write 0.
        Append32(b, paletted ? static_cast<std::uint32_t>(palette.size()) : 0);
        Append32(b, 0);
        // With BITFIELDS the three masks follow the 40-byte header, before any pixel data.
        if (compression == 3)
            for (std::uint32_t m : masks) Append32(b, m);
    }
    if (paletted) {
        if (core) palette.resize(static_cast<std::size_t>(1) << bpp, 0);  // no colour count: a full palette
        // Entries are stored blue, green, red, with a fourth zero byte in info-header files and
        // three bytes in core files.
        for (COLORREF c : palette) {
            b.push_back(GetBValue(c));
            b.push_back(GetGValue(c));
            b.push_back(GetRValue(c));
            if (!core) b.push_back(0);
        }
    }
    // Pixel data starts right after the header and palette.
    Put32(b, 10, static_cast<std::uint32_t>(b.size()));
    // With height 3 stored bottom-up, file rows 0, 1, 2 are picture rows 2, 1, 0.
    auto rowOf = [&](int i) { return topDown ? i : p.height - 1 - i; };  // file row i -> picture row
    if (compression == 1 || compression == 2) {
        const bool nib = compression == 2;
        for (int i = 0; i < p.height; ++i) {
            const int y = rowOf(i);
            int x = 0;
            // Absolute mode needs a count of at least 3, since 0, 1 and 2 after a zero byte are
            // escapes; width >= 4 keeps the count out of that range.
            if (i == 0 && p.width >= 4) {  // the first row as an absolute run
                const int n = p.width;
                b.push_back(0);
                b.push_back(static_cast<std::uint8_t>(n));
                const std::size_t start = b.size();
                if (nib) {
                    // Two indices per byte, the high nibble first; an odd width leaves a zero low
                    // nibble in the last byte.
                    for (int k = 0; k < n; k += 2) {
                        const int hi = index[static_cast<std::size_t>(y) * p.width + k];
                        const int lo = k + 1 < n ? index[static_cast<std::size_t>(y) * p.width + k + 1] : 0;
                        b.push_back(static_cast<std::uint8_t>((hi << 4) | lo));
                    }
                } else {
                    for (int k = 0; k < n; ++k) b.push_back(static_cast<std::uint8_t>(index[static_cast<std::size_t>(y) * p.width + k]));
                }
                // Absolute data is padded to an even length: 5 RLE8 pixels take 5 + 1 bytes, and 5
                // RLE4 pixels take 3 + 1.
                if ((b.size() - start) & 1) b.push_back(0);
                x = n;
            }
            // Encoded runs of one index, at most 255 pixels each.
            while (x < p.width) {
                const int v = index[static_cast<std::size_t>(y) * p.width + x];
                int n = 1;
                while (x + n < p.width && n < 255 && index[static_cast<std::size_t>(y) * p.width + x + n] == v) ++n;
                b.push_back(static_cast<std::uint8_t>(n));
                // RLE4 repeats the index in both nibbles, so the alternating nibbles of the run
                // all decode to the same colour.
                b.push_back(static_cast<std::uint8_t>(nib ? ((v << 4) | v) : v));
                x += n;
            }
            b.push_back(0);
            b.push_back(0);  // end of line
        }
        b.push_back(0);
        b.push_back(1);  // end of bitmap
    } else {
        // Rows are padded to 4 bytes: width 5 at 24 bits gives (120 + 31) / 32 * 4 = 16 bytes.
        const std::size_t rowBytes = ((static_cast<std::size_t>(p.width) * bpp + 31) / 32) * 4;
        for (int i = 0; i < p.height; ++i) {
            const int y = rowOf(i);
            std::vector<std::uint8_t> row(rowBytes, 0);
            for (int x = 0; x < p.width; ++x) {
                const COLORREF c = p.At(x, y);
                const int ix = index[static_cast<std::size_t>(y) * p.width + x];
                const unsigned r = GetRValue(c), g = GetGValue(c), bl = GetBValue(c);
                switch (bpp) {
                // The leftmost pixel goes in the high bit: x = 0 sets bit 7.
                case 1: row[x / 8] |= static_cast<std::uint8_t>(ix << (7 - x % 8)); break;
                case 4: row[x / 2] |= static_cast<std::uint8_t>(x % 2 ? ix : ix << 4); break;
                case 8: row[x] = static_cast<std::uint8_t>(ix); break;
                case 16: {
                    // White packs to 0xFFFF as 5-6-5 and to 0x7FFF as 5-5-5.
                    const unsigned v = compression == 3 ? ((r >> 3) << 11) | ((g >> 2) << 5) | (bl >> 3)
                                                        : ((r >> 3) << 10) | ((g >> 3) << 5) | (bl >> 3);
                    Put16(row, 2 * x, v);
                    break;
                }
                case 24: row[3 * x] = static_cast<std::uint8_t>(bl); row[3 * x + 1] = static_cast<std::uint8_t>(g); row[3 * x + 2] = static_cast<std::uint8_t>(r); break;
                default: {
                    // Plain 32-bit pixels are 0x00RRGGBB, stored as B, G, R, 0; under the masks
                    // above, pure red becomes 0x0000FF00.
                    const std::uint32_t v = compression == 3 ? (r << 8) | (g << 16) | (static_cast<std::uint32_t>(bl) << 24)
                                                             : (r << 16) | (g << 8) | bl;
                    Put32(row, 4 * x, v);
                    break;
                }
                }
            }
            b.insert(b.end(), row.begin(), row.end());
        }
    }
    // The total file size goes into the file header last, after every byte has been appended.
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    return b;
}

// Returns true only when the file opens, every byte is written and fclose succeeds; the file is
// closed even when writing fails.
inline bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // (An empty vector's data() may be null, which fwrite must not be given.)
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace ovtest
