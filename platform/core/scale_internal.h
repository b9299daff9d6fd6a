// platform/core/scale_internal.h - the scaled copies behind the device's Blt
// (nearest pixel, optionally keyed) and GDI's StretchBlt (spans of source
// pixels ANDed when shrinking). Not for the engine.
//
// Each comes twice: a fast version, which works out the source column of
// every destination column once per call, picks its row loop by pixel size
// before the loop and copies a destination row whose source row (or span of
// rows) equals the one before; and a plain per-pixel reference twin, which
// the blits use under OV_FORCE_REFERENCE and the tests compare against. Both
// give the same pixels, bit for bit.
#pragma once

#include "platform/display_driver.h"
#include "platform/gdi.h"

#include <cstdint>

namespace ovPlatform::detail {

// A nearest-pixel scaled blit. `to` is the whole destination rectangle (it may
// reach past the destination), `clip` the part of it written (inside `to` and
// the destination), `from` the source rectangle (inside the source). Source
// and destination memory must not overlap (a surface copying onto itself
// passes a copy of its pixels). With `keyed`, source pixels equal to `key`
// (raw, at the source's layout) leave the destination as it is; between
// different layouts each pixel converts through COLORREF.
struct ScaleJob {
    std::uint8_t* dest;
    int destPitch;          // bytes
    PixelLayout destLayout;
    const std::uint8_t* src;
    int srcPitch;           // bytes
    PixelLayout srcLayout;
    RECT to;
    RECT clip;
    RECT from;
    bool keyed;
    std::uint32_t key;
};

void ScaleBltFast(const ScaleJob& job);
void ScaleBltReference(const ScaleJob& job);

// A GDI stretch with positive sizes (StretchBlt normalises signs into the
// mirror flags). Destination pixel (x + i, y + j) takes the AND of the raw
// source pixels of its column span and row span; spans reaching outside the
// source are cut to it, and a destination pixel whose span is then empty is
// left as it is. Only pixels inside the destination are written. The memory
// may overlap (a DC copying within itself): the fast version then runs the
// reference, whose pixel order defines the result.
struct StretchJob {
    std::uint8_t* dest;
    int destPitch;
    int destWidth;
    int destHeight;
    PixelLayout destLayout;
    const std::uint8_t* src;
    int srcPitch;
    int srcWidth;
    int srcHeight;
    PixelLayout srcLayout;
    long long x, y, width, height;                 // destination rectangle, width and height > 0
    long long srcX, srcY, srcCount, srcRows;       // source rectangle, srcCount and srcRows > 0
    bool mirrorX;
    bool mirrorY;
};

void StretchBltFast(const StretchJob& job);
void StretchBltReference(const StretchJob& job);

}  // namespace ovPlatform::detail
