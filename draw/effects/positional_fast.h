// draw/effects/positional_fast.h - the fast bodies of the positional blend
// effects (positional.cpp chooses them once per call). Each gives the same
// pixels, and moves the same engine-wide state, as the plain rule it stands
// for; each works on the 5-6-5 and 5-5-5 layouts only (the callers keep the
// plain rules for any other).
#pragma once

#include "draw/effects/blend_frame.h"

namespace ovDraw::positional {

// True when the fast bodies can draw in this layout.
inline bool FastLayout(const detail::PixelTerms& t)
{
    return t.layout == detail::PixelTerms::Layout::Rgb565 || t.layout == detail::PixelTerms::Layout::Rgb555;
}

// PutGlow's body: rays of falling light from every opaque source pixel into
// the rectangle [clipLeft, clipRight) x [clipTop, clipBottom) of the back
// buffer, the source drawn first when drawSource is set; advances
// detail::GlowNoiseCursor once per opaque source pixel.
void GlowFast(const detail::BlendArea& a, const detail::BlendPlace& at, const detail::PixelTerms& t,
              const int shift[3], int directions, bool drawSource, int clipLeft, int clipTop, int clipRight,
              int clipBottom);

// PutBlur's body for a block of n x n (2 <= n <= 45, n at most the area's
// width and height): each opaque source pixel becomes the average of the
// block at its place (moved inside the area at the right and bottom edges).
void BlockBlurFast(const detail::BlendArea& a, const detail::PixelTerms& t, int n);

// The ramps' bodies: the weights (one per channel) start at initial and take
// a step at every interval-th position past start (interval 1 or less: at
// every one), positions counted along each row from the corner the clip
// left, or down the rows when vertical is set. PutAlphaRamp's weight is the
// destination's share (float, steps of 1/32 down to 0); PutFadeRamp's the
// cross-fade level (steps of 1 down to 0).
void AlphaRampFast(const detail::BlendArea& a, const detail::PixelTerms& t, bool vertical, int start, int interval,
                   const float initial[3]);
void FadeRampFast(const detail::BlendArea& a, const detail::PixelTerms& t, bool vertical, int start, int interval,
                  const int initial[3]);

// PutSmooth's body: each opaque source pixel averaged with the destination
// pixels beside, above and below it where the source there is transparent.
void SmoothFast(const detail::BlendArea& a, const detail::PixelTerms& t);

// PutDisplace's body: each opaque source pixel's destination takes the
// destination pixel o rows below, o its 5-bit red less lift (0 when below 1
// or past the area's last row).
void DisplaceFast(const detail::BlendArea& a, const detail::PixelTerms& t, int lift);

// PutSmear's rows, modes 1 and 3: the source column (row) pc (pr), in the
// walked area's coordinates and kept inside the object, repeats from the
// area's start up to it, and out to the screen's left (top) edge.
void SmearInFast(const detail::BlendArea& a, const detail::BlendPlace& at, int mode, int pc, int pr);
// PutSmear's rows, modes 0 and 2: the area keyed, then its last column
// (down: row) repeated out to reach (a screen column or row, exclusive).
void SmearOutFast(const detail::BlendArea& a, const detail::BlendPlace& at, bool down, long long reach);

}  // namespace ovDraw::positional
