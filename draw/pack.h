// draw/pack.h - the graphics pack format, its reader and its pixel rules,
// shared by the pack calls of draw/pack.cpp and the pack tool.
//
// A pack is a plain run of entries from the first byte to the last, with no
// header, count or index. One entry, integers little-endian:
//
//   width   2 bytes, unsigned
//   height  2 bytes, unsigned
//   name    the image's file name without folder, upper case, with its NUL
//           (at most 30 bytes before the NUL)
//   pixels  width * height 2-byte values, rows top to bottom, each row left
//           to right: bit 15 clear, red in bits 14..10, green 9..5, blue 4..0
//
// Several entries may share a name; the first one wins.
#pragma once

#include "draw/objects.h"

#include <cstdint>
#include <cstdio>

namespace ovDraw::detail {

inline constexpr int PACK_NAME_BYTES = MAX_OBJECT_NAME + 1;  // longest name that can be asked for, with its NUL
// Longest name the reader steps over, with its NUL. A longer stored name (the
// converter writes none) can never be asked for; it does not end the search.
inline constexpr int PACK_STORED_NAME_BYTES = 256;

struct PackEntry {
    std::uint16_t width;
    std::uint16_t height;
    char name[PACK_STORED_NAME_BYTES];  // NUL-terminated
    long offset;                  // where the entry's width field starts
    long pixels;                  // where its first pixel starts
};

enum class PackRead {
    Entry,    // *entry holds the next entry; the file stands at its first pixel
    End,      // the file ended exactly between entries
    Damaged,  // a header or name cut short, a name without its NUL in 256 bytes,
              // or pixels running past the end of the file; *damage is where
};

// Reads the entry header at the file's position. length is the file's size
// (PackLength). Nothing is allocated, and nothing is read past the name's
// 256 bytes or the file's end. On Damaged, *damage is the entry's offset and
// *why (when given) says what is wrong, in English, for the pack tool.
PackRead ReadPackEntry(std::FILE* pack, long length, PackEntry* entry, long* damage, const char** why = nullptr);
// The file's size in bytes (the position is kept); -1 when it cannot be told.
long PackLength(std::FILE* pack);
// Scans from the start for the first entry named upperName (compared byte for
// byte); true with the file at its first pixel. A damaged entry ends the scan.
bool FindPackEntry(std::FILE* pack, const char* upperName, PackEntry* entry);
// The requested name as stored names are spelled: a bounded copy with its
// single-byte letters upper-cased. False when it is longer than 30 bytes
// (such a name is never stored, so it cannot be found).
bool PackEntryName(const char* name, char (&out)[PACK_NAME_BYTES]);
// The stored name of a relative file name: the part after its last folder
// separator (a '\' that is the second byte of a Shift-JIS character is not one).
const char* PackNamePart(const char* relative);

// The stored value of a COLORREF pixel: pure black alone is 0; every other
// colour keeps the top five bits of each channel, and one that would give 0
// is stored with blue 1 so it stays opaque under a black key.
constexpr std::uint16_t PackPixel(COLORREF colour)
{
    const unsigned r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    if ((r | g | b) == 0) return 0;
    const unsigned v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    return static_cast<std::uint16_t>(v ? v : 1);
}

// A stored value in the back buffer's layout (PixelFormat): each 5-bit
// component in the top bits of its field.
inline std::uint16_t UnpackPixel(std::uint16_t stored)
{
    const unsigned r = (stored >> 10) & 31, g = (stored >> 5) & 31, b = stored & 31;
    return static_cast<std::uint16_t>((r << PixelFormat.redShift5) | (g << PixelFormat.greenShift5) |
                                      (b << PixelFormat.blueShift5));
}

// Hands each file Convert has dealt with to the pack tool: its relative name
// and whether an entry was stored for it (false: skipped, the reason shown in
// a box). Null (the default) for none.
extern void (*ConvertProgress)(const char* relative, bool stored);

}  // namespace ovDraw::detail
