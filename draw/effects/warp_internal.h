// draw/effects/warp_internal.h - what the rotations, the ripple and the warp
// pair share: the choice between the plain and the fast walks, and the
// engine-wide warp map.
#pragma once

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

struct WarpEntry {
    std::int16_t u, v;
};

// The warp map and the sizes it was built for (all 0 until the first build).
extern WarpEntry WarpMap[MAP_ENTRIES];
extern int WarpTextureWidth, WarpTextureHeight;
extern int WarpMapWidth, WarpMapHeight;

}  // namespace ovDraw::warp
