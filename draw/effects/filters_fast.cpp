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
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#define OV_FILTERS_SSE2 1
#endif

namespace ovDraw::fast {

namespace {

using filter::NoiseState;
using filter::Plane;
using filter::PixelTerms;

using detail::Split;
using detail::SplitFor;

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

// The in-place blur reads its new left and upper neighbours, so a row is a
// chain from left to right. The components of a pixel are spread 10 bits
// apart in one word (room for the sum of four), the old right and lower
// neighbours' sums of a row are worked out beforehand, and four rows' chains
// run side by side, each a column behind the row above it (whose new pixel
// it reads), so that the processor overlaps them.
constexpr std::uint32_t kFields = 31u | (31u << 10) | (31u << 20);
constexpr std::uint32_t kOnes = 1u | (1u << 10) | (1u << 20);
constexpr int kBand = 4;

template <bool Is565>
std::uint32_t Spread(std::uint16_t p)
{
    const std::uint32_t v = p;
    if (Is565) return (v >> 11) | (((v >> 6) & 31) << 10) | ((v & 31) << 20);
    const std::uint32_t keep = (v >> 15) - 1;  // 0 when the unused top bit is set
    return (((v >> 10) & 31) | (((v >> 5) & 31) << 10) | ((v & 31) << 20)) & keep;
}

template <bool Is565>
std::uint16_t Unspread(std::uint32_t v)
{
    const std::uint32_t r = v & 31, g = (v >> 10) & 31, b = v >> 20;
    return static_cast<std::uint16_t>(Is565 ? (r << 11) | (g << 6) | b : (r << 10) | (g << 5) | b);
}

// The sum of four spread pixels averaged and faded (fade: 1 in the fields of faded channels).
template <bool Fades>
std::uint32_t Settle(std::uint32_t sum, std::uint32_t fade)
{
    const std::uint32_t v = (sum >> 2) & kFields;
    if (!Fades) return v;
    const std::uint32_t above0 = ((v + kFields) >> 5) & kOnes;  // bit 5 of a field: it was at least 1
    return v - (above0 & fade);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define OV_FILTER_VECTOR_CLONES __attribute__((target_clones("avx2", "default"), optimize("O3")))
#else
#define OV_FILTER_VECTOR_CLONES
#endif

// q[c] = spread(row[c + 1]) + spread(down[c]) for c in [1, last].
template <bool Is565>
OV_FILTER_VECTOR_CLONES void KnownSums(std::uint32_t* __restrict q, const std::uint16_t* __restrict row,
                                       const std::uint16_t* __restrict down, int last)
{
    for (int c = 1; c <= last; ++c) q[c] = Spread<Is565>(row[c + 1]) + Spread<Is565>(down[c]);
}

template <bool Is565>
OV_FILTER_VECTOR_CLONES void UnspreadRow(std::uint16_t* __restrict row, const std::uint32_t* __restrict o, int last)
{
    for (int c = 1; c <= last; ++c) row[c] = Unspread<Is565>(o[c]);
}

template <bool Is565, bool Fades>
void BlurBand(const Plane& p, int x, int y, int w, int h, std::uint32_t fade)
{
    std::vector<std::uint32_t> up(static_cast<std::size_t>(w));
    std::vector<std::uint32_t> known(static_cast<std::size_t>(kBand) * w), out(static_cast<std::size_t>(kBand) * w);
    const std::uint16_t* first = p.Row(y) + x;
    for (int c = 0; c < w; ++c) up[static_cast<std::size_t>(c)] = Spread<Is565>(first[c]);
    for (int r0 = 1; r0 <= h - 2; r0 += kBand) {
        const int rows = std::min(kBand, h - 1 - r0);
        for (int k = 0; k < rows; ++k) {
            const std::uint16_t* row = p.Row(y + r0 + k) + x;
            const std::uint16_t* down = row + p.pitch;
            KnownSums<Is565>(known.data() + k * w, row, down, w - 2);
            out[static_cast<std::size_t>(k) * w] = Spread<Is565>(row[0]);
        }
        // Row k works on column t - k at step t.
        auto step = [&](int k, int c) {
            std::uint32_t* o = out.data() + k * w;
            const std::uint32_t above = k == 0 ? up[static_cast<std::size_t>(c)] : out[static_cast<std::size_t>(k - 1) * w + c];
            o[c] = Settle<Fades>(o[c - 1] + known[static_cast<std::size_t>(k) * w + c] + above, fade);
        };
        const int last = w - 2;
        for (int t = 1; t <= last + rows - 1; ++t) {
            if (rows == kBand && t >= kBand && t <= last) {
                step(0, t);
                step(1, t - 1);
                step(2, t - 2);
                step(3, t - 3);
                continue;
            }
            for (int k = 0; k < rows; ++k) {
                const int c = t - k;
                if (c >= 1 && c <= last) step(k, c);
            }
        }
        for (int k = 0; k < rows; ++k) {
            std::uint16_t* row = p.Row(y + r0 + k) + x;
            UnspreadRow<Is565>(row, out.data() + k * w, last);
        }
        std::copy(out.begin() + (rows - 1) * w, out.begin() + rows * w, up.begin());
    }
}

void Blur(const Plane& p, int x, int y, int w, int h, const PixelTerms& t, const bool fade[3])
{
    const std::uint32_t mask = (fade[0] ? 1u : 0u) | (fade[1] ? 1u << 10 : 0u) | (fade[2] ? 1u << 20 : 0u);
    const bool is565 = t.layout == PixelTerms::Layout::Rgb565;
    if (is565) {
        if (mask != 0) BlurBand<true, true>(p, x, y, w, h, mask);
        else BlurBand<true, false>(p, x, y, w, h, mask);
    } else {
        if (mask != 0) BlurBand<false, true>(p, x, y, w, h, mask);
        else BlurBand<false, false>(p, x, y, w, h, mask);
    }
}

#ifdef OV_FILTERS_SSE2
// Eight pixels' 5-bit components, one channel per register of 16-bit lanes.
struct Lanes {
    __m128i r, g, b;
};

Lanes Split8(bool is565, __m128i p)
{
    const __m128i five = _mm_set1_epi16(31);
    if (is565)
        return {_mm_srli_epi16(p, 11), _mm_and_si128(_mm_srli_epi16(p, 6), five), _mm_and_si128(p, five)};
    const __m128i low = _mm_cmpeq_epi16(_mm_srli_epi16(p, 15), _mm_setzero_si128());  // unused top bit clear
    return {_mm_and_si128(_mm_and_si128(_mm_srli_epi16(p, 10), five), low),
            _mm_and_si128(_mm_and_si128(_mm_srli_epi16(p, 5), five), low), _mm_and_si128(_mm_and_si128(p, five), low)};
}

__m128i Pack8(bool is565, const Lanes& c)
{
    return is565 ? _mm_or_si128(_mm_or_si128(_mm_slli_epi16(c.r, 11), _mm_slli_epi16(c.g, 6)), c.b)
                 : _mm_or_si128(_mm_or_si128(_mm_slli_epi16(c.r, 10), _mm_slli_epi16(c.g, 5)), c.b);
}

__m128i Load8(const std::uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The faded average of four pixels' components, eight at a time (fade: 1 in the lanes of faded channels).
__m128i Average8(bool is565, const Lanes& fade, __m128i a, __m128i b, __m128i c, __m128i d)
{
    const Lanes la = Split8(is565, a), lb = Split8(is565, b), lc = Split8(is565, c), ld = Split8(is565, d);
    auto channel = [](__m128i w, __m128i x, __m128i y, __m128i z, __m128i f) {
        const __m128i sum = _mm_add_epi16(_mm_add_epi16(w, x), _mm_add_epi16(y, z));
        return _mm_subs_epu16(_mm_srli_epi16(sum, 2), f);  // a set fade takes 1 off a component above 0
    };
    return Pack8(is565, {channel(la.r, lb.r, lc.r, ld.r, fade.r), channel(la.g, lb.g, lc.g, ld.g, fade.g),
                         channel(la.b, lb.b, lc.b, ld.b, fade.b)});
}
#endif

// The rising blur reads only the pixel itself and the rows below, all still
// as they were, so a row is independent of its own results: the noise
// decides first, in one pass, which of the row's pixels take the pixel below
// (the counter reaches the entry after max(1, entry - counter) more pixels,
// then after max(1, entry) each time), and the averages are worked out eight
// pixels at a time.
void BlurRise(const Plane& p, int x, int y, int w, int h, const PixelTerms& t, const bool fade[3], NoiseState& noise)
{
    const Split s = SplitFor(t);
    const Fade f{fade[0] ? 1u : 0u, fade[1] ? 1u : 0u, fade[2] ? 1u : 0u};
    const int inner = w - 2;
    std::vector<std::uint16_t> takes(static_cast<std::size_t>(inner) + 8);  // 0xFFFF: take the pixel below
    for (int r = 1; r <= h - 2; ++r) {
        std::uint16_t* row = p.Row(y + r) + x;
        const std::uint16_t* below = row + p.pitch;
        const std::uint16_t* twoBelow = below + p.pitch;
        // The noise's picks along the row (as the plain walk's counter and cursor move).
        std::fill(takes.begin(), takes.end(), 0);
        int at = 0;  // pixels of the row walked so far
        int cursor = noise.cursor, counter = noise.counter;
        for (;;) {
            const int entry = NoiseTable[cursor];
            const int gap = std::max(1, entry - counter);
            if (at + gap > inner) {
                counter += inner - at;
                break;
            }
            at += gap;
            takes[static_cast<std::size_t>(at - 1)] = 0xFFFF;
            counter = 0;
            if (cursor + 1 < filter::kNoiseTableSize) {
                ++cursor;
            } else {
                noise.cursor = cursor;  // the table's end: the restart draws a random number
                filter::AdvanceNoise(noise);
                cursor = noise.cursor;
            }
        }
        noise.cursor = cursor;
        noise.counter = counter;
        int c = 1;
#ifdef OV_FILTERS_SSE2
        const bool is565 = s.is565;
        const Lanes fades{_mm_set1_epi16(static_cast<short>(f.r)), _mm_set1_epi16(static_cast<short>(f.g)),
                          _mm_set1_epi16(static_cast<short>(f.b))};
        for (; c + 8 <= w - 1; c += 8) {
            const __m128i down = Load8(below + c);
            const __m128i average = Average8(is565, fades, Load8(below + c - 1), Load8(below + c + 1), Load8(row + c),
                                             Load8(twoBelow + c));
            const __m128i take = Load8(takes.data() + (c - 1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + c),
                             _mm_or_si128(_mm_and_si128(take, down), _mm_andnot_si128(take, average)));
        }
#endif
        for (; c <= w - 2; ++c) {
            row[c] = takes[static_cast<std::size_t>(c - 1)] != 0
                         ? below[c]
                         : Average(s, f, below[c - 1], below[c + 1], row[c], twoBelow[c]);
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
            int i = 0;
#ifdef OV_FILTERS_SSE2
            {
                const bool is565 = s.is565;
                const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi16(31);
                const __m128i count = _mm_cvtsi32_si128(shift);
                const __m128i onR = _mm_set1_epi16(static_cast<short>(addR)), onG = _mm_set1_epi16(static_cast<short>(addG)),
                              onB = _mm_set1_epi16(static_cast<short>(addB));
                for (; i + 8 <= run; i += 8) {
                    // The entry << shift as a 16-bit value, then at most 31 added.
                    const __m128i n = _mm_sll_epi16(
                        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(entries + i)), zero), count);
                    const Lanes v = Split8(is565, Load8(row + c + i));
                    auto plus = [&](__m128i comp, __m128i on) {
                        // comp + n, at most 31 (n may be up to 0xFFFF): n <= 31 - comp adds, else 31.
                        const __m128i room = _mm_sub_epi16(top, comp);
                        const __m128i fits = _mm_cmpeq_epi16(_mm_subs_epu16(n, room), zero);
                        const __m128i sum = _mm_or_si128(_mm_and_si128(fits, _mm_add_epi16(comp, n)), _mm_andnot_si128(fits, top));
                        return _mm_or_si128(_mm_and_si128(on, sum), _mm_andnot_si128(on, comp));
                    };
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + c + i),
                                     Pack8(is565, {plus(v.r, onR), plus(v.g, onG), plus(v.b, onB)}));
                }
            }
#endif
            for (; i < run; ++i) {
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
