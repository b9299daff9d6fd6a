// draw/effects/effects_internal.h - what the copies, fills and line effects
// share inside the engine: the copy clipping and the line effects' animation
// state.
#pragma once

#include "draw/draw.h"

namespace ovDraw::detail {

// Clips a copy of the source rectangle (left, top, right, bottom) to (x, y)
// against Clip, moving the source edges the clip cuts off. False when nothing
// is left to draw (an empty remainder included).
// Worked in 64 bits: what is left to draw lies inside the given rectangles,
// so it fits back into the integers.
inline bool ClipCopy(int& x, int& y, int& left, int& top, int& right, int& bottom)
{
    long long cx = x, cy = y, l = left, t = top, r = right, b = bottom;
    if (cx + (r - l) > Clip.right) r = l + Clip.right - cx;
    if (cy + (b - t) > Clip.bottom) b = t + Clip.bottom - cy;
    if (cx < Clip.left) {
        l += Clip.left - cx;
        cx = Clip.left;
    }
    if (cy < Clip.top) {
        t += Clip.top - cy;
        cy = Clip.top;
    }
    if (r <= l || b <= t) return false;
    x = static_cast<int>(cx);
    y = static_cast<int>(cy);
    left = static_cast<int>(l);
    top = static_cast<int>(t);
    right = static_cast<int>(r);
    bottom = static_cast<int>(b);
    return true;
}

// * * * Animation state of the line effects (engine-wide, start 0; advanced once per call) * * *

extern float WavePhase;         // PutWave: degrees, [0, 360)
extern int WaveSign;            // PutWave alternate mode: +1 or -1, start +1
extern float TileOffsetX;       // PutTiled: pixels, (-tile width, 0]
extern float TileOffsetY;       // PutTiled: pixels, (-tile height, 0]
extern float WaveScrollPhase;   // PutWaveScroll: degrees
extern float WaveScrollOffset;  // PutWaveScroll: source lines, [0, rectangle height)
extern float WaveTilePhase;     // PutWaveTiled: degrees
extern float WaveTileOffset;    // PutWaveTiled: source lines, [0, rectangle height)
extern float RollPhase;         // PutRoll: lines, [0, rectangle height)

}  // namespace ovDraw::detail
