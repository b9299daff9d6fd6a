// draw/effects/filters_reference.cpp - the back-buffer filters' plain
// kernels, written like their rules: 5-bit components through
// PixelRgbTable, one pixel at a time, one square root per mosaic pixel. Any
// layout; the fast set (filters_fast.cpp) must give the same pixels.

#include "draw/effects/filter_kernels.h"

namespace ovDraw::reference {

namespace {

using detail::Component5;
using filter::NoiseState;
using filter::Plane;
using filter::PixelTerms;

// A set fade flag lowers a component by one but never below zero: 5 becomes 4, and 0 stays 0.
std::uint32_t Faded(std::uint32_t component, bool fade) { return fade && component > 0 ? component - 1 : component; }

// The four-neighbour average of the 5-bit components, faded, packed at the 5-bit positions.
std::uint16_t Average(const PixelTerms& t, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d,
                      const bool fade[3])
{
    std::uint32_t out[3];
    for (int ch = 0; ch < 3; ++ch) {
        // Four 5-bit components sum to at most 124, so after the shift the average stays in 0..31.
        // The shift truncates: 10 + 11 + 12 + 13 = 46 gives 11, or 10 when faded.
        const std::uint32_t sum = Component5(a, ch) + Component5(b, ch) + Component5(c, ch) + Component5(d, ch);
        out[ch] = Faded(sum >> 2, fade[ch]);
    }
    return t.Pack5(out[0], out[1], out[2]);
}

void Blur(const Plane& p, int x, int y, int w, int h, const PixelTerms& t, const bool fade[3])
{
    // The rectangle's outer ring is left as it is, so a rectangle 2 or fewer pixels wide or high
    // does not change. Pixels are rewritten in place, so the left and upper neighbours read here
    // already hold this pass's blurred values.
    for (int r = 1; r <= h - 2; ++r) {
        for (int c = 1; c <= w - 2; ++c) {
            std::uint16_t* at = p.Row(y + r) + x + c;
            *at = Average(t, at[-1], at[1], *(at - p.pitch), *(at + p.pitch), fade);
        }
    }
}

void BlurRise(const Plane& p, int x, int y, int w, int h, const PixelTerms& t, const bool fade[3], NoiseState& noise)
{
    for (int r = 1; r <= h - 2; ++r) {
        for (int c = 1; c <= w - 2; ++c) {
            std::uint16_t* at = p.Row(y + r) + x + c;
            const std::uint16_t* below = at + p.pitch;
            // The counter and cursor live in the caller's NoiseState, so the count carries on
            // across pixels, rows and calls.
            ++noise.counter;
            // When the counter reaches the current table entry, the pixel copies the one below it
            // unblended. The count then starts over against the next entry.
            if (noise.counter >= NoiseTable[noise.cursor]) {
                *at = *below;
                noise.counter = 0;
                filter::AdvanceNoise(noise);
            } else {
                *at = Average(t, below[-1], below[1], *at, below[p.pitch], fade);
            }
        }
    }
}

void Noise(const Plane& p, int x, int y, int w, int h, const PixelTerms& t, const bool add[3], int shift,
           NoiseState& noise)
{
    // Every pixel is touched, edges included. Each pixel consumes one table entry, even when no
    // channel is added.
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            std::uint16_t* at = p.Row(y + r) + x + c;
            const auto n = static_cast<std::uint16_t>(NoiseTable[noise.cursor] << shift);
            filter::AdvanceNoise(noise);
            std::uint32_t out[3];
            for (int ch = 0; ch < 3; ++ch) {
                const std::uint32_t v = Component5(*at, ch);
                // Added channels saturate at 31: a component of 29 with n = 4 gives 31.
                out[ch] = add[ch] ? (v + n > 31 ? 31 : v + n) : v;
            }
            *at = t.Pack5(out[0], out[1], out[2]);
        }
    }
}

void Zoom(const Plane& back, int x, int y, int w, int h, const Plane& buffer, int factor, bool dotted)
{
    // A dotted block paints only its top-left factor / 2 square and leaves the rest of the buffer
    // as it was. Factor 3 paints 1 x 1; factor 4 paints 2 x 2.
    const int painted = dotted ? factor / 2 : factor;  // the block's top-left painted x painted pixels
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            // The buffer is written from its own origin: source pixel (x + c, y + r) fills the
            // block at (factor * c, factor * r).
            const std::uint16_t pixel = back.Row(y + r)[x + c];
            for (int j = 0; j < painted; ++j)
                for (int i = 0; i < painted; ++i) buffer.Row(factor * r + j)[factor * c + i] = pixel;
        }
    }
}

void Mosaic(const Plane& p, int x, int y, long long radius, int cell, long long xFrom, long long xTo, long long yFrom,
            long long yTo)
{
    for (long long oy = yFrom; oy < yTo; oy += cell) {
        for (long long ox = xFrom; ox < xTo; ox += cell) {
            // Each cell's sample is its top-left pixel, read before any pixel of that cell is
            // written.
            const std::uint16_t sample = p.Row(static_cast<int>(y + oy))[x + ox];
            // A cell reaching the plane's edge is cut to fit. With width 100, x + ox = 96 and cell
            // 8, cw = 4.
            const long long cw = x + ox + cell >= p.width ? p.width - x - ox : cell;
            const long long ch = y + oy + cell >= p.height ? p.height - y - oy : cell;
            for (long long j = 0; j < ch; ++j) {
                std::uint16_t* row = p.Row(static_cast<int>(y + oy + j));
                // Only pixels whose offsets from (x, y) pass filter::InDisc take the sample; the
                // others in the cell keep their value.
                for (long long px = ox; px < ox + cw; ++px)
                    if (filter::InDisc(px, oy + j, radius)) row[x + px] = sample;
            }
        }
    }
}

}  // namespace

// Aggregate initialisation fills FilterKernels' members in declaration order, so this list must
// follow that order.
const filter::FilterKernels FilterKernelSet{Blur, BlurRise, Noise, Zoom, Mosaic};

}  // namespace ovDraw::reference
