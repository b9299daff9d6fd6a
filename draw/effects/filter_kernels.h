// draw/effects/filter_kernels.h - the pixel kernels of the back-buffer
// filters (blurs, noise, zoom, mosaic), each on a region already clamped to
// the locked surfaces.
//
// Each kernel exists twice: ovDraw::reference holds plain loops that read
// like the rules (PixelRgbTable for the 5-bit components, one square root per
// pixel for the mosaic); ovDraw::fast works out the 5-bit components
// arithmetically for the 5-6-5 and 5-5-5 layouts, copies whole rows in the
// zoom and finds each mosaic row's span in the disc by search instead of a
// square root per pixel. Both give the same pixels and move the noise
// cursors and counters (and call ovSystem::Random) identically.
// FilterKernelsFor picks the set a call draws with, once per call.
#pragma once

#include "draw/effects/blend_frame.h"

#include <cstddef>
#include <cstdint>

namespace ovDraw::filter {

using detail::PixelTerms;

// A locked 16-bit surface.
struct Plane {
    std::uint16_t* bits;
    std::ptrdiff_t pitch;  // pixels
    int width;
    int height;
    std::uint16_t* Row(int y) const { return bits + static_cast<std::ptrdiff_t>(y) * pitch; }
};

// A noise cursor (index into NoiseTable) and counter, kept between calls.
struct NoiseState {
    int cursor;
    int counter;
};

inline constexpr int kNoiseTableSize = 10000;

// The engine-wide noise states of BlurRise, BlurRiseFade, Noise and NoiseRgb.
extern NoiseState BlurRiseNoise;
extern NoiseState BlurRiseFadeNoise;
extern NoiseState NoiseNoise;
extern NoiseState NoiseRgbNoise;

// Moves a noise cursor on by one; at the table's end it restarts at a random
// position 0..999.
void AdvanceNoise(NoiseState& state);

struct FilterKernels {
    // In place: rows 1..h-2, columns 1..w-2 of the region become the average
    // of their four neighbours (left and upper already new); a set fade flag
    // lowers that component by 1 when above 0. w, h >= 3.
    void (*blur)(const Plane& p, int x, int y, int w, int h, const PixelTerms& t, const bool fade[3]);
    // Rows 1..h-2 and columns 1..w-2: each pixel either takes the pixel below
    // it (when the counter reaches the noise entry) or the average of the
    // pixel below's side neighbours, itself and the pixel two rows down,
    // faded as above. Row y + h must exist. w, h >= 3.
    void (*blurRise)(const Plane& p, int x, int y, int w, int h, const PixelTerms& t, const bool fade[3],
                     NoiseState& noise);
    // Every pixel: each 5-bit component whose flag is set plus the noise
    // entry << shift (0..15), at most 31; all repacked in 5-bit precision.
    void (*noise)(const Plane& p, int x, int y, int w, int h, const PixelTerms& t, const bool add[3], int shift,
                  NoiseState& noise);
    // Each region pixel (c, r) of the back buffer to the factor x factor
    // block at (factor c, factor r) of the buffer; dotted: only its top-left
    // pixel (factor 2) or top-left 2 x 2 (factor 4). The buffer holds
    // factor w x factor h pixels.
    void (*zoom)(const Plane& back, int x, int y, int w, int h, const Plane& buffer, int factor, bool dotted);
    // Cells of cell x cell from (x + xFrom, y + yFrom) while ox < xTo and
    // oy < yTo; each cell's pixels inside the disc take its top-left pixel.
    // The extents keep every pixel inside the plane; cell >= 1.
    void (*mosaic)(const Plane& p, int x, int y, long long radius, int cell, long long xFrom, long long xTo,
                   long long yFrom, long long yTo);
};

// The kernels a call draws with: the fast set for 5-6-5 and 5-5-5, else the
// reference set; always the reference set when the build sets
// OV_FORCE_REFERENCE or while UseReferenceKernels is on.
const FilterKernels& FilterKernelsFor(const PixelTerms& t);

// Tests: draw with the reference kernels while on (to compare whole calls).
void UseReferenceKernels(bool on);

// The disc test: trunc(sqrt(px^2 + py^2)) < radius, the square root in
// double precision and the squares in 64 bits.
inline bool InDisc(long long px, long long py, long long radius);

}  // namespace ovDraw::filter

namespace ovDraw::reference {
extern const filter::FilterKernels FilterKernelSet;
}

namespace ovDraw::fast {
// Valid for the 5-6-5 and 5-5-5 layouts only.
extern const filter::FilterKernels FilterKernelSet;
}

#include <cmath>

inline bool ovDraw::filter::InDisc(long long px, long long py, long long radius)
{
    const double square = static_cast<double>(px * px) + static_cast<double>(py * py);
    return std::trunc(std::sqrt(square)) < static_cast<double>(radius);
}
