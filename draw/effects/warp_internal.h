// draw/effects/warp_internal.h - what the rotations, the ripple and the warp
// pair share: the choice between the plain and the fast walks, and the
// engine-wide warp map.
#pragma once

#include "draw/effects/blend_frame.h"

#include <cstddef>
#include <cstdint>

namespace ovDraw::warp {

// True when a call may take its fast walk (chosen once per call): never in a
// build with OV_FORCE_REFERENCE, nor while UseReference is on.
bool UseFast();
// Tests: walk with the plain rules while on.
void UseReference(bool on);

// value after `times` float additions of step, each rounded to float as the
// plane's per-row zoom steps are, without taking them one by one (a few
// passes per power of two crossed; tests: passes, when given, is raised by
// the passes taken).
float AddRepeatedly(float value, float step, std::uint64_t times, std::uint64_t* passes = nullptr);

inline constexpr int MAP_ENTRIES = 640 * 480;

// PutWarp's fast rows i0..i1-1, columns j0..j1-1 of the map, drawn at (x, y)
// of the back buffer from the object's pixels; uo, vo the offsets already
// wrapped into the texture. Only for a texture inside the object (every
// wrapped coordinate a pixel of it).
void WarpRowsFast(std::uint16_t* dstBase, std::ptrdiff_t dstPitch, const std::uint16_t* srcBase,
                  std::ptrdiff_t srcPitch, std::int64_t x, std::int64_t y, std::int64_t i0, std::int64_t i1,
                  std::int64_t j0, std::int64_t j1, int uo, int vo);

struct WarpEntry {
    std::int16_t u, v;
};

// PutRipple's fast walk over the frame's area (same points, same pixels as
// the plain walk in warp.cpp), points kept inside the clip bounds given.
void RippleFast(const detail::BlendArea& a, const detail::BlendPlace& at, std::int64_t clipLeft,
                std::int64_t clipTop, std::int64_t clipRight, std::int64_t clipBottom, int amplitude, int frequency,
                int step, float scale, float shear, double spanX, double spanY);

// The warp map and the sizes it was built for (all 0 until the first build).
extern WarpEntry WarpMap[MAP_ENTRIES];
extern int WarpTextureWidth, WarpTextureHeight;
extern int WarpMapWidth, WarpMapHeight;

}  // namespace ovDraw::warp
