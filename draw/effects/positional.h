// draw/effects/positional.h - engine-wide state and test switches of the
// positional blend effects (PutAlphaRamp .. PutGlow in draw/draw.h).
#pragma once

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

}  // namespace ovDraw::positional
