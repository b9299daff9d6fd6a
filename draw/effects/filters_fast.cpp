// draw/effects/filters_fast.cpp - the back-buffer filters' fast kernels for
// the 5-6-5 and 5-5-5 layouts: 5-bit components by shifts and masks instead
// of table reads, rows walked by pointer, the zoom's rows built once and
// copied, and each mosaic row's run inside the disc found by a search on the
// disc test instead of one square root per pixel. Same pixels, same noise
// cursor moves as the reference kernels (filters_reference.cpp).
//
// LIMITATIONS: the 5-6-5 and 5-5-5 layouts only (FilterKernelsFor sends any
// other to the reference set).

#include "draw/effects/filter_kernels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ovDraw::fast {

namespace {

using filter::NoiseState;
using filter::Plane;
using filter::PixelTerms;

// 5-bit components at the two layouts. On 5-5-5 a pixel with the unused top
// bit set has components 0, 0, 0 (as PixelRgbTable holds it).
struct Split {
    bool is565;
    void operator()(std::uint16_t p, std::uint32_t& r, std::uint32_t& g, std::uint32_t& b) const
    {
        if (is565) {
            r = p >> 11;
            g = (p >> 6) & 31;
            b = p & 31;
        } else if (p & 0x8000) {
            r = g = b = 0;
        } else {
            r = p >> 10;
            g = (p >> 5) & 31;
            b = p & 31;
        }
    }
    std::uint16_t Pack(std::uint32_t r, std::uint32_t g, std::uint32_t b) const
    {
        return static_cast<std::uint16_t>(is565 ? (r << 11) | (g << 6) | b : (r << 10) | (g << 5) | b);
    }
};

Split SplitFor(const PixelTerms& t) { return Split{t.layout == PixelTerms::Layout::Rgb565}; }

struct Fade {
    std::uint32_t r, g, b;  // 1 where set
    std::uint16_t Apply(const Split& s, std::uint32_t sr, std::uint32_t sg, std::uint32_t sb) const
    {
        return s.Pack(sr - (sr > 0 ? r : 0), sg - (sg > 0 ? g : 0), sb - (sb > 0 ? b : 0));
    }
};

std::uint16_t Average(const Split& s, const Fade& fade, std::uint16_t a, std::uint16_t b, std::uint16_t c,
                      std::uint16_t d)
{
    std::uint32_t r[4], g[4], bl[4];
    s(a, r[0], g[0], bl[0]);
    s(b, r[1], g[1], bl[1]);
    s(c, r[2], g[2], bl[2]);
    s(d, r[3], g[3], bl[3]);
    return fade.Apply(s, (r[0] + r[1] + r[2] + r[3]) >> 2, (g[0] + g[1] + g[2] + g[3]) >> 2,
                      (bl[0] + bl[1] + bl[2] + bl[3]) >> 2);
}

void Blur(const Plane& p, int x, int y, int w, int h, const PixelTerms& t, const bool fade[3])
{
    const Split s = SplitFor(t);
    const Fade f{fade[0] ? 1u : 0u, fade[1] ? 1u : 0u, fade[2] ? 1u : 0u};
    for (int r = 1; r <= h - 2; ++r) {
        std::uint16_t* row = p.Row(y + r) + x;
        const std::uint16_t* up = row - p.pitch;
        const std::uint16_t* down = row + p.pitch;
        std::uint16_t left = row[0];
        for (int c = 1; c <= w - 2; ++c) {
            left = Average(s, f, left, row[c + 1], up[c], down[c]);
            row[c] = left;
        }
    }
}

void BlurRise(const Plane& p, int x, int y, int w, int h, const PixelTerms& t, const bool fade[3], NoiseState& noise)
{
    const Split s = SplitFor(t);
    const Fade f{fade[0] ? 1u : 0u, fade[1] ? 1u : 0u, fade[2] ? 1u : 0u};
    for (int r = 1; r <= h - 2; ++r) {
        std::uint16_t* row = p.Row(y + r) + x;
        const std::uint16_t* below = row + p.pitch;
        const std::uint16_t* twoBelow = below + p.pitch;
        for (int c = 1; c <= w - 2; ++c) {
            if (++noise.counter >= NoiseTable[noise.cursor]) {
                row[c] = below[c];
                noise.counter = 0;
                filter::AdvanceNoise(noise);
            } else {
                row[c] = Average(s, f, below[c - 1], below[c + 1], row[c], twoBelow[c]);
            }
        }
    }
}

void Noise(const Plane& p, int x, int y, int w, int h, const PixelTerms& t, const bool add[3], int shift,
           NoiseState& noise)
{
    const Split s = SplitFor(t);
    // The 16-bit shifted entry for each table value 0, 1, 2.
    const std::uint32_t shifted[3] = {0, static_cast<std::uint16_t>(1u << shift), static_cast<std::uint16_t>(2u << shift)};
    const std::uint32_t addR = add[0] ? ~0u : 0u, addG = add[1] ? ~0u : 0u, addB = add[2] ? ~0u : 0u;
    for (int r = 0; r < h; ++r) {
        std::uint16_t* row = p.Row(y + r) + x;
        int c = 0;
        while (c < w) {
            // A run that ends before the cursor has to restart.
            const int run = std::min(w - c, filter::kNoiseTableSize - noise.cursor);
            const std::uint8_t* entries = NoiseTable + noise.cursor;
            for (int i = 0; i < run; ++i) {
                const std::uint32_t n = shifted[entries[i]];
                std::uint32_t cr, cg, cb;
                s(row[c + i], cr, cg, cb);
                cr = std::min<std::uint32_t>(31, cr + (n & addR));
                cg = std::min<std::uint32_t>(31, cg + (n & addG));
                cb = std::min<std::uint32_t>(31, cb + (n & addB));
                row[c + i] = s.Pack(cr, cg, cb);
            }
            c += run;
            // The cursor's moves for the run: all but the last are plain steps.
            noise.cursor += run - 1;
            filter::AdvanceNoise(noise);
        }
    }
}

void Zoom(const Plane& back, int x, int y, int w, int h, const Plane& buffer, int factor, bool dotted)
{
    const int painted = dotted ? factor / 2 : factor;
    for (int r = 0; r < h; ++r) {
        const std::uint16_t* from = back.Row(y + r) + x;
        std::uint16_t* first = buffer.Row(factor * r);
        if (painted == factor) {
            std::uint16_t* out = first;
            for (int c = 0; c < w; ++c)
                for (int i = 0; i < factor; ++i) *out++ = from[c];
            for (int j = 1; j < factor; ++j)
                std::memcpy(buffer.Row(factor * r + j), first, static_cast<std::size_t>(factor) * w * 2);
        } else {
            for (int j = 0; j < painted; ++j) {
                std::uint16_t* out = buffer.Row(factor * r + j);
                for (int c = 0; c < w; ++c)
                    for (int i = 0; i < painted; ++i) out[factor * c + i] = from[c];
            }
        }
    }
}

void Mosaic(const Plane& p, int x, int y, long long radius, int cell, long long xFrom, long long xTo, long long yFrom,
            long long yTo)
{
    // The disc test only grows with |px|, so the run of a row inside the
    // disc is -reach..reach; reach is found by a search over |px|.
    const long long widest = std::max(std::llabs(xFrom), std::llabs(xTo)) + cell;
    auto reachOf = [&](long long py) {
        if (!filter::InDisc(0, py, radius)) return -1LL;
        long long lo = 0, hi = widest;  // InDisc(lo) holds
        while (lo < hi) {
            const long long mid = lo + (hi - lo + 1) / 2;
            if (filter::InDisc(mid, py, radius)) lo = mid; else hi = mid - 1;
        }
        return lo;
    };
    for (long long oy = yFrom; oy < yTo; oy += cell) {
        const long long ch = y + oy + cell >= p.height ? p.height - y - oy : cell;
        for (long long j = 0; j < ch; ++j) {
            const long long reach = reachOf(oy + j);
            if (reach < 0) continue;
            std::uint16_t* row = p.Row(static_cast<int>(y + oy + j));
            const std::uint16_t* sampleRow = p.Row(static_cast<int>(y + oy));
            for (long long ox = xFrom; ox < xTo; ox += cell) {
                const long long cw = x + ox + cell >= p.width ? p.width - x - ox : cell;
                const long long from = std::max(ox, -reach);
                const long long to = std::min(ox + cw - 1, reach);
                if (from > to) continue;
                // Row oy itself is rewritten from j = 0 on: its samples are read
                // before any of them changes (sample pixels are left of or at
                // each cell's own run).
                const std::uint16_t sample = sampleRow[x + ox];
                std::fill(row + x + from, row + x + to + 1, sample);
            }
        }
    }
}

}  // namespace

const filter::FilterKernels FilterKernelSet{Blur, BlurRise, Noise, Zoom, Mosaic};

}  // namespace ovDraw::fast
