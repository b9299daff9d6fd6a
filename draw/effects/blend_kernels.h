// draw/effects/blend_kernels.h - the pixel kernels of the blend effects:
// one per rule, each walking a whole BlendArea (see blend_frame.h).
//
// Every kernel leaves the destination pixel unchanged where the source pixel
// is 0 and otherwise stores the rule's result. Each exists twice:
// ovDraw::reference holds plain per-pixel loops that read like the rules
// (channel values, PixelRgbTable and the fade, add, subtract and grey
// tables); ovDraw::fast holds versions that walk rows by pitch and work on
// 8 or 16 pixels at a time (SSE2, or AVX2 when the processor has it),
// computing the tables' entries arithmetically, to the bit. The fast
// versions know the 5-6-5 and 5-5-5 layouts only; BlendKernelsFor picks the
// set a call draws with, once per call.
//
// Levels are 0..31 (callers clamp); float parameters are used as given, with
// each channel result kept in 0..max (NaN gives 0).
#pragma once

#include "draw/effects/blend_frame.h"

#include <cstdint>

namespace ovDraw::blend {

using detail::BlendArea;
using detail::PixelTerms;

// One set of kernels.
struct BlendKernels {
    // ((s >> 1) & halfMask) + ((d >> 1) & halfMask).
    void (*half)(const BlendArea& a, const PixelTerms& t);
    // Each channel value: trunc(s ch * opacity[ch] + d ch * inverse[ch]) in
    // double precision, where inverse[ch] is the float 1 - opacity[ch].
    void (*alpha)(const BlendArea& a, const PixelTerms& t, const float opacity[3], const float inverse[3]);
    // Each 5-bit component: CrossFadeTable[ch][31 - level[ch]][s ch][d ch].
    void (*fade)(const BlendArea& a, const PixelTerms& t, const int level[3]);
    // Each 5-bit component: FadeAddTable[ch][drop][s ch][d ch] (drop 0 is a plain add).
    void (*add)(const BlendArea& a, const PixelTerms& t, int drop);
    // Each 5-bit component of d: SubtractTable[ch][d ch][red 5-bit component of s].
    void (*subtract)(const BlendArea& a, const PixelTerms& t);
    // s & keep.
    void (*mask)(const BlendArea& a, const PixelTerms& t, std::uint16_t keep);
    // Each channel value: trunc(s ch * factor[ch]) in double precision.
    void (*bright)(const BlendArea& a, const PixelTerms& t, const float factor[3]);
    // Each 5-bit component: SubtractTable[ch][s ch][31 - level[ch]].
    void (*dark)(const BlendArea& a, const PixelTerms& t, const int level[3]);
    // GreyTable[r + g + b of the 5-bit components of s] at all three 5-bit positions.
    void (*grey)(const BlendArea& a, const PixelTerms& t);
};

}  // namespace ovDraw::blend

namespace ovDraw::reference {
extern const blend::BlendKernels BlendKernelSet;
}

namespace ovDraw::fast {
// Valid for the 5-6-5 and 5-5-5 layouts only.
extern const blend::BlendKernels BlendKernelSet;
}

namespace ovDraw::blend {

// The kernels a call draws with: the fast set for 5-6-5 and 5-5-5, else the
// reference set; always the reference set when the build sets
// OV_FORCE_REFERENCE or while UseReferenceKernels is on.
const BlendKernels& BlendKernelsFor(const PixelTerms& t);

// Tests: draw with the reference kernels while on (to compare whole calls).
void UseReferenceKernels(bool on);

}  // namespace ovDraw::blend
