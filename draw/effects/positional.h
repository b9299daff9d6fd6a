// draw/effects/positional.h - engine-wide state and test switches of the
// positional blend effects (PutAlphaRamp .. PutGlow in draw/draw.h).
#pragma once

#include <cstdint>

namespace ovDraw::detail {

// Next index into NoiseTable used by PutGlow: 0..9999, starts at 0, advanced
// once per opaque source pixel and never reset.
extern int GlowNoiseCursor;

}  // namespace ovDraw::detail

namespace ovDraw::positional {

// Tests: draw with the plain per-pixel rules while on (the fast paths are
// otherwise chosen once per call; a build with OV_FORCE_REFERENCE always uses
// the plain rules).
void UseReference(bool on);

// PutAlphaRamp's destination weight after one step (1/32 less, not below 0)
// and after n steps, the same as n single steps without taking them.
float AlphaRampStep(float k);
float AlphaRampSteps(float k, std::uint64_t n);

}  // namespace ovDraw::positional
