// draw/effects/positional_fast.cpp - fast bodies of the positional blend
// effects for the 5-6-5 and 5-5-5 layouts (positional_fast.h).
//
// The glow. The plain rule walks every opaque source pixel in row order,
// draws it (when asked), and then adds its falling light to up to 30 points
// along each ray, one read-modify-write through the 5-bit components per
// point. The light of a pixel p at the m-th point of a ray (m = 1, 2, ...) is
// max(0, L - m) per channel, L its noisy brightness, and the point is
// repacked whenever the largest of the three is above 0. The m-th points are
// (px + dx (m - 1), py + dy m): the first point of a vertical or diagonal
// ray is right above or below p, and the first point of a sideways ray is p
// itself.
//
// Additions of non-negative light saturating at 31 give the same result in
// any order, so the fast body gathers every point's light first and applies
// it once: for each source row and each m, the row of lights max(0, L - m) is
// added, shifted by dx (m - 1), into the accumulator rows of py + m, py - m and
// py. Accumulators are bytes that saturate at 255, which never changes a
// result capped at 31. A fourth byte per point carries max(0, T - m), T the
// largest channel, whose sum is above 0 exactly when some step reached the
// point, that is when the plain rule repacked it.
//
// Drawing the source overwrites what earlier pixels had added there: at an
// opaque source point q only the light of pixels walked at or after q
// counts (the upward rays from lower rows, the leftward rays from the right,
// q's own sideways first points). That light goes to a second accumulator
// ("late"), all the rest to the first ("early"); a drawn source point takes
// its own pixel plus the late light, every other point its old pixel plus
// both. A row is complete once the source rows 30 below it are walked, so the
// accumulators are a ring of 64 rows.
//
// The block blur. Column sums over the block's rows slide down a row at a
// time; a row's block sums are differences of its running column sums. The division by the block's area is a product with
// its reciprocal in single precision plus 1/10000, truncated: the product is
// within 4e-6 of the quotient, a quotient's fraction is 0 or at least 1/2025,
// so the sum lands on the true integer part.
//
// The ramps. The number of steps taken by a position has a closed form, so
// the weights of every column (or of the row) come from a short table of
// the weights after n steps, built by applying the step n times as the plain
// rule does. The alpha ramp's products and sums stay in double precision,
// two pixels at a time; the fade ramp's cross-fade entries are read per
// pixel with the components split arithmetically.
//
// The smoothing reads a destination neighbour only where the source is
// transparent, and those destination pixels are never written by the call,
// so every pixel is independent of the others: eight at a time, the
// division by the count (2..5) a 16-bit product with its rounded-up
// reciprocal, exact for sums up to 155.
//
// LIMITATIONS: not reentrant (the scratch rows are kept between calls).

#include "draw/effects/positional_fast.h"

#include "draw/effects/kernels.h"
#include "draw/effects/positional.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define OV_POSITIONAL_SSE2 1
#endif

namespace ovDraw::positional {

namespace {

using detail::BlendArea;
using detail::BlendPlace;
using detail::PixelTerms;

using detail::Split;
using detail::SplitFor;

// * * * Glow * * *

constexpr int kGlowPad = 32;   // accumulator columns either side of the source's (rays reach 29 sideways)
constexpr int kGlowRing = 64;  // accumulator rows kept: a row gets light from 30 rows either side
constexpr int kGlowReach = 30; // the farthest point a ray lights

int RoundUp32(int n) { return (n + 31) & ~31; }

// Up to three rays of one row of lights laid on one row of accumulators:
// acc[i] = min(255, acc[i] + sum over j < count of max(0, light[i - shift[j]] - m))
// for i in [0, n), n a multiple of 32; light has 32 readable bytes either side.
struct Falling {
    int count;
    int shift[3];
};

void AddFallingPlain(std::uint8_t* acc, const std::uint8_t* light, int n, std::uint8_t m, const Falling& f)
{
#ifdef OV_POSITIONAL_SSE2
    const __m128i step = _mm_set1_epi8(static_cast<char>(m));
    for (int i = 0; i < n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + i));
        for (int j = 0; j < f.count; ++j) {
            const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(light + i - f.shift[j]));
            v = _mm_adds_epu8(v, _mm_subs_epu8(l, step));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + i), v);
    }
#else
    for (int i = 0; i < n; ++i) {
        unsigned v = acc[i];
        for (int j = 0; j < f.count; ++j) {
            const unsigned l = light[i - f.shift[j]];
            v += l > m ? l - m : 0u;
        }
        acc[i] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
    }
#endif
}

#ifdef OV_POSITIONAL_SSE2
template <int Count>
__attribute__((target("avx2"))) void AddFallingAvx2N(std::uint8_t* acc, const std::uint8_t* light, int n,
                                                     std::uint8_t m, const Falling& f)
{
    const __m256i step = _mm256_set1_epi8(static_cast<char>(m));
    const std::uint8_t* from[3] = {light - f.shift[0], light - f.shift[1], light - f.shift[2]};
    for (int i = 0; i < n; i += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(acc + i));
        for (int j = 0; j < Count; ++j) {
            const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from[j] + i));
            v = _mm256_adds_epu8(v, _mm256_subs_epu8(l, step));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(acc + i), v);
    }
}

__attribute__((target("avx2"))) void AddFallingAvx2(std::uint8_t* acc, const std::uint8_t* light, int n,
                                                    std::uint8_t m, const Falling& f)
{
    switch (f.count) {
    case 1: AddFallingAvx2N<1>(acc, light, n, m, f); break;
    case 2: AddFallingAvx2N<2>(acc, light, n, m, f); break;
    case 3: AddFallingAvx2N<3>(acc, light, n, m, f); break;
    default: break;
    }
}
#endif

using AddFallingFn = void (*)(std::uint8_t*, const std::uint8_t*, int, std::uint8_t, const Falling&);

AddFallingFn ChooseAddFalling()
{
#ifdef OV_POSITIONAL_SSE2
    if (fast::detail::UsesAvx2()) return AddFallingAvx2;
#endif
    return AddFallingPlain;
}

struct GlowRay {
    int bit, dx;
};
constexpr GlowRay kDown[3] = {{0x02, 0}, {0x01, -1}, {0x04, 1}};
constexpr GlowRay kUp[3] = {{0x40, 0}, {0x20, -1}, {0x80, 1}};

std::uint32_t ShiftDown(std::uint32_t value, int shift)
{
    if (shift < 0) shift = 0;
    return shift >= 16 ? 0 : value >> shift;
}

// One finished pixel: base plus the light in (r, g, b, touched), repacked
// when touched, else base as it is.
std::uint16_t Lit(const Split& split, std::uint16_t base, unsigned r, unsigned g, unsigned b, unsigned touched)
{
    if (touched == 0) return base;
    std::uint32_t cr, cg, cb;
    split(base, cr, cg, cb);
    return split.Pack(std::min<std::uint32_t>(31, cr + r), std::min<std::uint32_t>(31, cg + g),
                      std::min<std::uint32_t>(31, cb + b));
}

#ifdef OV_POSITIONAL_SSE2
// Lit() for 8 pixels: light[k] holds channel k's 8 bytes in its low half.
__m128i Lit8(bool is565, __m128i base, const __m128i light[4])
{
    const __m128i zero = _mm_setzero_si128(), five = _mm_set1_epi16(31);
    __m128i cr, cg, cb;
    if (is565) {
        cr = _mm_srli_epi16(base, 11);
        cg = _mm_and_si128(_mm_srli_epi16(base, 6), five);
        cb = _mm_and_si128(base, five);
    } else {
        const __m128i low = _mm_cmpeq_epi16(_mm_srli_epi16(base, 15), zero);  // top bit clear
        cr = _mm_and_si128(_mm_and_si128(_mm_srli_epi16(base, 10), five), low);
        cg = _mm_and_si128(_mm_and_si128(_mm_srli_epi16(base, 5), five), low);
        cb = _mm_and_si128(_mm_and_si128(base, five), low);
    }
    cr = _mm_min_epi16(_mm_add_epi16(cr, _mm_unpacklo_epi8(light[0], zero)), five);
    cg = _mm_min_epi16(_mm_add_epi16(cg, _mm_unpacklo_epi8(light[1], zero)), five);
    cb = _mm_min_epi16(_mm_add_epi16(cb, _mm_unpacklo_epi8(light[2], zero)), five);
    const __m128i packed = is565 ? _mm_or_si128(_mm_or_si128(_mm_slli_epi16(cr, 11), _mm_slli_epi16(cg, 6)), cb)
                                 : _mm_or_si128(_mm_or_si128(_mm_slli_epi16(cr, 10), _mm_slli_epi16(cg, 5)), cb);
    const __m128i keep = _mm_cmpeq_epi16(_mm_unpacklo_epi8(light[3], zero), zero);
    return _mm_or_si128(_mm_and_si128(keep, base), _mm_andnot_si128(keep, packed));
}
#endif

// * * * Block blur * * *

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define OV_VECTOR_CLONES __attribute__((target_clones("avx2", "default"), optimize("O3")))
#else
#define OV_VECTOR_CLONES
#endif

// Column sums are kept as one 64-bit word per column, the three channels
// 21 bits apart: a word's sums are exact integers, so a difference of two
// running sums is the block's three sums, each below 2^21.
constexpr int kLane = 21;
constexpr std::uint64_t kLaneMask = (std::uint64_t{1} << kLane) - 1;

// columns[c] += (or -=) the packed 5-bit components of row[c].
template <bool Is565, bool Add>
OV_VECTOR_CLONES void AddComponents(std::uint64_t* __restrict columns, const std::uint16_t* __restrict row, int w)
{
    for (int c = 0; c < w; ++c) {
        const std::uint64_t p = row[c];
        std::uint64_t packed;
        if (Is565) {
            packed = (p >> 11) | (((p >> 6) & 31) << kLane) | ((p & 31) << (2 * kLane));
        } else {
            const std::uint64_t keep = (p >> 15) - 1;  // 0 when the unused top bit is set
            packed = (((p >> 10) & 31) | (((p >> 5) & 31) << kLane) | ((p & 31) << (2 * kLane))) & keep;
        }
        if (Add) columns[c] += packed;
        else columns[c] -= packed;
    }
}

template <bool Add>
void AddRowComponents(bool is565, std::uint64_t* columns, int w, const std::uint16_t* row)
{
    if (is565) AddComponents<true, Add>(columns, row, w);
    else AddComponents<false, Add>(columns, row, w);
}

// d[c] = the packed quotients of the block sums ends[c] - starts[c], where s[c] is opaque.
template <bool Is565>
void BlockRow(std::uint16_t* __restrict d, const std::uint16_t* __restrict s, const std::uint64_t* __restrict ends,
              const std::uint64_t* __restrict starts, int count, float inverse)
{
    int c = 0;
#ifdef OV_POSITIONAL_SSE2
    const __m128i mask = _mm_set1_epi64x(static_cast<long long>(kLaneMask));
    const __m128 scale = _mm_set1_ps(inverse), nudge = _mm_set1_ps(1e-4f);
    // Four pixels' sums of one channel (lane shift) as four floats' truncated quotients.
    auto quotients = [&](__m128i lo, __m128i hi, int shift) {
        const __m128i a = _mm_and_si128(_mm_srl_epi64(lo, _mm_cvtsi32_si128(shift)), mask);
        const __m128i b = _mm_and_si128(_mm_srl_epi64(hi, _mm_cvtsi32_si128(shift)), mask);
        const __m128i lanes =
            _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
        return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(lanes), scale), nudge));
    };
    auto pack4 = [&](const std::uint64_t* e, const std::uint64_t* st) {
        const __m128i lo = _mm_sub_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(st)));
        const __m128i hi = _mm_sub_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e + 2)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(st + 2)));
        const __m128i r = quotients(lo, hi, 0), g = quotients(lo, hi, kLane), b = quotients(lo, hi, 2 * kLane);
        const __m128i v = Is565 ? _mm_or_si128(_mm_or_si128(_mm_slli_epi32(r, 11), _mm_slli_epi32(g, 6)), b)
                                : _mm_or_si128(_mm_or_si128(_mm_slli_epi32(r, 10), _mm_slli_epi32(g, 5)), b);
        return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);  // the 16 bits, sign-extended for the signed pack
    };
    for (; c + 8 <= count; c += 8) {
        const __m128i v = _mm_packs_epi32(pack4(ends + c, starts + c), pack4(ends + c + 4, starts + c + 4));
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + c));
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + c));
        const __m128i clear = _mm_cmpeq_epi16(src, _mm_setzero_si128());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + c), _mm_or_si128(_mm_and_si128(clear, old), _mm_andnot_si128(clear, v)));
    }
#endif
    for (; c < count; ++c) {
        const std::uint64_t sums = ends[c] - starts[c];
        const auto rs = static_cast<std::int32_t>(sums & kLaneMask);
        const auto gs = static_cast<std::int32_t>((sums >> kLane) & kLaneMask);
        const auto bs = static_cast<std::int32_t>(sums >> (2 * kLane));
        const auto r = static_cast<std::int32_t>(static_cast<float>(rs) * inverse + 1e-4f);
        const auto g = static_cast<std::int32_t>(static_cast<float>(gs) * inverse + 1e-4f);
        const auto b = static_cast<std::int32_t>(static_cast<float>(bs) * inverse + 1e-4f);
        const auto v = static_cast<std::uint16_t>(Is565 ? (r << 11) | (g << 6) | b : (r << 10) | (g << 5) | b);
        d[c] = s[c] != 0 ? v : d[c];
    }
}

}  // namespace

void BlockBlurFast(const BlendArea& a, const PixelTerms& t, int n)
{
    const bool is565 = t.layout == PixelTerms::Layout::Rgb565;
    const int w = a.width, h = a.height;
    static std::vector<std::uint64_t> columns, running;  // scratch kept between calls
    columns.assign(static_cast<std::size_t>(w), 0);
    running.resize(static_cast<std::size_t>(w + 1));
    const float inverse = 1.0f / static_cast<float>(n * n);
    for (int r = 0; r < n; ++r) AddRowComponents<true>(is565, columns.data(), w, a.src + r * a.srcPitch);
    int top = 0;
    for (int r = 0; r < a.height; ++r) {
        const int want = r + n > h ? h - n : r;  // the block's first row
        for (; top < want; ++top) {
            AddRowComponents<false>(is565, columns.data(), w, a.src + top * a.srcPitch);
            AddRowComponents<true>(is565, columns.data(), w, a.src + (top + n) * a.srcPitch);
        }
        std::uint64_t sum = 0;
        running[0] = 0;
        for (int c = 0; c < w; ++c) running[static_cast<std::size_t>(c) + 1] = sum += columns[static_cast<std::size_t>(c)];
        const std::uint16_t* s = a.src + r * a.srcPitch;
        std::uint16_t* d = a.dst + r * a.dstPitch;
        // Columns 0 .. w - n start their own block; the rest use the last one.
        const int own = w - n + 1;
        const std::uint64_t* ends = running.data() + n;
        if (is565) BlockRow<true>(d, s, ends, running.data(), own, inverse);
        else BlockRow<false>(d, s, ends, running.data(), own, inverse);
        for (int c = own; c < w; ++c) {
            // The last block's sums over and over (same arithmetic as BlockRow).
            if (is565) BlockRow<true>(d + c, s + c, ends + (own - 1), running.data() + (own - 1), 1, inverse);
            else BlockRow<false>(d + c, s + c, ends + (own - 1), running.data() + (own - 1), 1, inverse);
        }
    }
}

// * * * Ramps * * *

namespace {

// Ramp positions are counted in unsigned 32 bits: a cut-off of up to 2^31 - 1
// columns or rows plus the drawn ones passes INT_MAX.
inline std::uint32_t U32(int v) { return static_cast<std::uint32_t>(v); }

// The steps a ramp has taken at a position (the position's own step included).
struct RampSteps {
    std::uint32_t start;
    std::uint32_t interval;  // at least 1
    std::uint32_t At(std::uint32_t pos) const { return pos <= start ? 0 : (pos - start) / interval; }
};

RampSteps StepsFor(int start, int interval)
{
    return {static_cast<std::uint32_t>(start) & 0xFFFFu, interval < 1 ? 1u : static_cast<std::uint32_t>(interval)};
}

// Weights after n steps for n in [first, first + count): step applied n
// times (walked through without being kept up to first); once a step no
// longer changes a weight (NaN included) it stays, so the table may end early.
template <class Weight>
struct StepTable {
    std::uint32_t first = 0;
    std::vector<Weight> after;
    Weight At(std::uint32_t n) const
    {
        return after[std::min<std::size_t>(n - first, after.size() - 1)];
    }
};

template <class Weight, class Step>
StepTable<Weight> MakeStepTable(Weight initial, std::uint32_t first, std::uint32_t last, Step step)
{
    StepTable<Weight> table;
    table.first = first;
    Weight k = initial;
    bool settled = false;
    for (std::uint32_t n = 0; n < first && !settled; ++n) {
        const Weight next = step(k);
        settled = next == k || (next != next && k != k);
        k = next;
    }
    for (std::uint32_t n = first; n <= last; ++n) {
        table.after.push_back(k);
        const Weight next = step(k);
        if (next == k || (next != next && k != k)) break;
        k = next;
    }
    return table;
}

float AlphaStep(float k)
{
    k -= 0.03125f;
    return k < 0.0f ? 0.0f : k;
}

int FadeStep(int k) { return k > 0 ? k - 1 : 0; }

}  // namespace

#ifdef OV_POSITIONAL_SSE2
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
// The alpha ramp's pixels c in [0, count - count % 8) of a row, eight at a
// time with four doubles per operation (products and sums in the rule's
// order; no fused multiply-adds). weights: the six planes of per-column
// doubles (source and destination weight per channel).
int AlphaRowAvx2(std::uint16_t* d, const std::uint16_t* s, int count, const double* weights, int w,
                 const PixelTerms& t)
{
    int c = 0;
    for (; c + 8 <= count; c += 8) {
        const __m128i src16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + c));
        const __m128i dst16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + c));
        const __m256i src = _mm256_cvtepu16_epi32(src16), dst = _mm256_cvtepu16_epi32(dst16);
        __m128i low = _mm_setzero_si128(), high = _mm_setzero_si128();
        for (int ch = 0; ch < 3; ++ch) {
            const __m128i count32 = _mm_cvtsi32_si128(static_cast<int>(t.shift[ch]));
            const __m256i max = _mm256_set1_epi32(static_cast<int>(t.max[ch]));
            const __m256i sc = _mm256_and_si256(_mm256_srl_epi32(src, count32), max);
            const __m256i dc = _mm256_and_si256(_mm256_srl_epi32(dst, count32), max);
            const double* sw = weights + static_cast<std::size_t>(ch * 2) * w + c;
            const double* dw = weights + static_cast<std::size_t>(ch * 2 + 1) * w + c;
            const __m256d top = _mm256_set1_pd(static_cast<double>(t.max[ch]));
            auto four = [&](__m128i s4, __m128i d4, const double* swp, const double* dwp) {
                const __m256d sum = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(s4), _mm256_loadu_pd(swp)),
                                                  _mm256_mul_pd(_mm256_cvtepi32_pd(d4), _mm256_loadu_pd(dwp)));
                // Not above 0 (NaN included) gives 0, max or more gives max, else truncated.
                return _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(sum, _mm256_setzero_pd()), top));
            };
            low = _mm_or_si128(low, _mm_sll_epi32(four(_mm256_castsi256_si128(sc), _mm256_castsi256_si128(dc), sw, dw),
                                                  count32));
            high = _mm_or_si128(high, _mm_sll_epi32(four(_mm256_extracti128_si256(sc, 1), _mm256_extracti128_si256(dc, 1),
                                                         sw + 4, dw + 4),
                                                    count32));
        }
        const __m128i v = _mm_packus_epi32(low, high);
        const __m128i clear = _mm_cmpeq_epi16(src16, _mm_setzero_si128());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + c), _mm_blendv_epi8(v, dst16, clear));
    }
    return c;
}
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#pragma GCC diagnostic pop
#endif

void AlphaRampFast(const BlendArea& a, const PixelTerms& t, bool vertical, int start, int interval,
                   const float initial[3])
{
#ifdef OV_POSITIONAL_SSE2
    const bool avx2 = fast::detail::UsesAvx2();
#endif
    const RampSteps steps = StepsFor(start, interval);
    const int w = a.width;
    // The positions walked, and the largest step count among them.
    const std::uint32_t firstPos = static_cast<std::uint32_t>(vertical ? a.row0 : a.column0);
    const std::uint32_t lastPos = (vertical ? U32(a.row0) + U32(a.height) : U32(a.column0) + U32(w)) - 1u;
    StepTable<float> tables[3];
    for (int ch = 0; ch < 3; ++ch)
        tables[ch] = MakeStepTable<float>(initial[ch], steps.At(firstPos), steps.At(lastPos), AlphaStep);
    // Per column (or for the current row): the source's weight and the destination's, as the rule's doubles.
    static std::vector<double> weights;
    weights.resize(static_cast<std::size_t>(6) * w);
    auto fill = [&](int column, std::uint32_t n) {
        for (int ch = 0; ch < 3; ++ch) {
            const float k = tables[ch].At(n);
            const float weight = 1.0f - k;
            weights[static_cast<std::size_t>(ch * 2) * w + column] = static_cast<double>(weight);
            weights[static_cast<std::size_t>(ch * 2 + 1) * w + column] = static_cast<double>(k);
        }
    };
    if (!vertical)
        for (int c = 0; c < w; ++c) fill(c, steps.At(U32(a.column0) + U32(c)));
    const int shift[3] = {static_cast<int>(t.shift[0]), static_cast<int>(t.shift[1]), static_cast<int>(t.shift[2])};
    std::uint32_t filled = 0;
    for (int r = 0; r < a.height; ++r) {
        if (vertical) {
            // The row's weights, for every column; they change only at a step.
            const std::uint32_t n = steps.At(U32(a.row0) + U32(r));
            if (r == 0 || n != filled)
                for (int c = 0; c < w; ++c) fill(c, n);
            filled = n;
        }
        const std::uint16_t* s = a.src + r * a.srcPitch;
        std::uint16_t* d = a.dst + r * a.dstPitch;
        int c = 0;
#ifdef OV_POSITIONAL_SSE2
        if (avx2) c = AlphaRowAvx2(d, s, w, weights.data(), w, t);
        const __m128i zero = _mm_setzero_si128();
        for (; c + 4 <= w; c += 4) {
            const __m128i src = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + c)), zero);
            const __m128i dst = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + c)), zero);
            __m128i packed = zero;
            for (int ch = 0; ch < 3; ++ch) {
                const __m128i count = _mm_cvtsi32_si128(shift[ch]);
                const __m128i max = _mm_set1_epi32(static_cast<int>(t.max[ch]));
                const __m128i sc = _mm_and_si128(_mm_srl_epi32(src, count), max);
                const __m128i dc = _mm_and_si128(_mm_srl_epi32(dst, count), max);
                const double* sw = weights.data() + static_cast<std::size_t>(ch * 2) * w + c;
                const double* dw = weights.data() + static_cast<std::size_t>(ch * 2 + 1) * w + c;
                const __m128d top = _mm_set1_pd(static_cast<double>(t.max[ch]));
                auto two = [&](__m128i s2, __m128i d2, const double* swp, const double* dwp) {
                    const __m128d sum = _mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(s2), _mm_loadu_pd(swp)),
                                                   _mm_mul_pd(_mm_cvtepi32_pd(d2), _mm_loadu_pd(dwp)));
                    // Not above 0 (NaN included) gives 0, max or more gives max, else truncated.
                    return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(sum, _mm_setzero_pd()), top));
                };
                const __m128i low = two(sc, dc, sw, dw);
                const __m128i high = two(_mm_shuffle_epi32(sc, _MM_SHUFFLE(1, 0, 3, 2)),
                                         _mm_shuffle_epi32(dc, _MM_SHUFFLE(1, 0, 3, 2)), sw + 2, dw + 2);
                const __m128i four = _mm_unpacklo_epi64(low, high);
                packed = _mm_or_si128(packed, _mm_sll_epi32(four, count));
            }
            const __m128i v = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(packed, 16), 16), zero);
            const __m128i clear = _mm_cmpeq_epi16(_mm_packs_epi32(src, zero), zero);  // transparent source
            const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + c));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d + c),
                             _mm_or_si128(_mm_and_si128(clear, old), _mm_andnot_si128(clear, v)));
        }
#endif
        for (; c < w; ++c) {
            if (s[c] == 0) continue;
            std::uint32_t out[3];
            for (int ch = 0; ch < 3; ++ch) {
                const double sum = static_cast<double>(t.Channel(s[c], ch)) * weights[static_cast<std::size_t>(ch * 2) * w + c] +
                                   static_cast<double>(t.Channel(d[c], ch)) * weights[static_cast<std::size_t>(ch * 2 + 1) * w + c];
                out[ch] = detail::TruncateChannel(sum, t.max[ch]);
            }
            d[c] = t.PackChannels(out[0], out[1], out[2]);
        }
    }
}

void FadeRampFast(const BlendArea& a, const PixelTerms& t, bool vertical, int start, int interval,
                  const int initial[3])
{
    // A cross-fade entry at level k is max(0, a - k) + max(0, b - (31 - k))
    // at the channel's 5-bit position (the table's own formula), worked out
    // here eight pixels at a time from each column's (or the row's) levels.
    const Split split = SplitFor(t);
    const RampSteps steps = StepsFor(start, interval);
    const int w = a.width;
    const std::uint32_t firstPos = static_cast<std::uint32_t>(vertical ? a.row0 : a.column0);
    const std::uint32_t lastPos = (vertical ? U32(a.row0) + U32(a.height) : U32(a.column0) + U32(w)) - 1u;
    StepTable<int> tables[3];
    for (int ch = 0; ch < 3; ++ch)
        tables[ch] = MakeStepTable<int>(initial[ch], steps.At(firstPos), steps.At(lastPos), FadeStep);
    static std::vector<std::uint16_t> levels;  // three planes: each column's level per channel
    levels.resize(static_cast<std::size_t>(3) * w + 8);
    auto fill = [&](int column, std::uint32_t n) {
        for (int ch = 0; ch < 3; ++ch)
            levels[static_cast<std::size_t>(ch) * w + column] = static_cast<std::uint16_t>(tables[ch].At(n));
    };
    if (!vertical)
        for (int c = 0; c < w; ++c) fill(c, steps.At(U32(a.column0) + U32(c)));
    std::uint32_t filled = 0;
    for (int r = 0; r < a.height; ++r) {
        if (vertical) {
            // The row's levels, for every column; they change only at a step.
            const std::uint32_t n = steps.At(U32(a.row0) + U32(r));
            if (r == 0 || n != filled)
                for (int c = 0; c < w; ++c) fill(c, n);
            filled = n;
        }
        const std::uint16_t* s = a.src + r * a.srcPitch;
        std::uint16_t* d = a.dst + r * a.dstPitch;
        const std::uint16_t* red = levels.data();
        const std::uint16_t* green = red + w;
        const std::uint16_t* blue = green + w;
        int c = 0;
#ifdef OV_POSITIONAL_SSE2
        const bool is565 = split.is565;
        const __m128i zero = _mm_setzero_si128(), five = _mm_set1_epi16(31);
        auto parts = [&](__m128i p, __m128i& cr, __m128i& cg, __m128i& cb) {
            if (is565) {
                cr = _mm_srli_epi16(p, 11);
                cg = _mm_and_si128(_mm_srli_epi16(p, 6), five);
                cb = _mm_and_si128(p, five);
            } else {
                const __m128i low = _mm_cmpeq_epi16(_mm_srli_epi16(p, 15), zero);
                cr = _mm_and_si128(_mm_and_si128(_mm_srli_epi16(p, 10), five), low);
                cg = _mm_and_si128(_mm_and_si128(_mm_srli_epi16(p, 5), five), low);
                cb = _mm_and_si128(_mm_and_si128(p, five), low);
            }
        };
        auto mix = [&](__m128i sa, __m128i db, const std::uint16_t* level) {
            const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(level));
            return _mm_add_epi16(_mm_subs_epu16(sa, k), _mm_subs_epu16(db, _mm_sub_epi16(five, k)));
        };
        for (; c + 8 <= w; c += 8) {
            const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + c));
            const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + c));
            __m128i sr, sg, sb, dr, dg, db;
            parts(sp, sr, sg, sb);
            parts(dp, dr, dg, db);
            const __m128i r5 = mix(sr, dr, red + c), g5 = mix(sg, dg, green + c), b5 = mix(sb, db, blue + c);
            const __m128i v = is565 ? _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r5, 11), _mm_slli_epi16(g5, 6)), b5)
                                    : _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r5, 10), _mm_slli_epi16(g5, 5)), b5);
            const __m128i clear = _mm_cmpeq_epi16(sp, zero);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + c), _mm_or_si128(_mm_and_si128(clear, dp), _mm_andnot_si128(clear, v)));
        }
#endif
        for (; c < w; ++c) {
            if (s[c] == 0) continue;
            std::uint32_t sr, sg, sb, dr, dg, db;
            split(s[c], sr, sg, sb);
            split(d[c], dr, dg, db);
            d[c] = static_cast<std::uint16_t>(CrossFadeTable[0][red[c]][sr][dr] | CrossFadeTable[1][green[c]][sg][dg] |
                                              CrossFadeTable[2][blue[c]][sb][db]);
        }
    }
}

void SmoothFast(const BlendArea& a, const PixelTerms& t)
{
    const Split split = SplitFor(t);
    const int w = a.width, h = a.height;
    // One pixel by the plain rule.
    auto one = [&](int r, int c) {
        const std::uint16_t* s = a.src + r * a.srcPitch;
        std::uint16_t* d = a.dst + r * a.dstPitch;
        if (s[c] == 0) return;
        std::uint32_t sum[3];
        split(s[c], sum[0], sum[1], sum[2]);
        std::uint32_t count = 1;
        auto take = [&](bool inside, std::ptrdiff_t srcOffset, std::ptrdiff_t dstOffset) {
            if (!inside || s[c + srcOffset] != 0) return;
            std::uint32_t cr, cg, cb;
            split(d[c + dstOffset], cr, cg, cb);
            sum[0] += cr;
            sum[1] += cg;
            sum[2] += cb;
            ++count;
        };
        take(c > 0, -1, -1);
        take(c < w - 1, 1, 1);
        take(r > 0, -a.srcPitch, -a.dstPitch);
        take(r < h - 1, a.srcPitch, a.dstPitch);
        d[c] = count == 1 ? s[c] : split.Pack(sum[0] / count, sum[1] / count, sum[2] / count);
    };
    for (int r = 0; r < h; ++r) {
        int c = 0;
#ifdef OV_POSITIONAL_SSE2
        if (w >= 3) {
            one(r, 0);
            c = 1;
            const std::uint16_t* s = a.src + r * a.srcPitch;
            std::uint16_t* d = a.dst + r * a.dstPitch;
            const bool hasUp = r > 0, hasDown = r < h - 1;
            const bool is565 = split.is565;
            const __m128i zero = _mm_setzero_si128(), five = _mm_set1_epi16(31);
            auto load = [](const std::uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
            auto parts = [&](__m128i p, __m128i& cr, __m128i& cg, __m128i& cb) {
                if (is565) {
                    cr = _mm_srli_epi16(p, 11);
                    cg = _mm_and_si128(_mm_srli_epi16(p, 6), five);
                    cb = _mm_and_si128(p, five);
                } else {
                    const __m128i low = _mm_cmpeq_epi16(_mm_srli_epi16(p, 15), zero);
                    cr = _mm_and_si128(_mm_and_si128(_mm_srli_epi16(p, 10), five), low);
                    cg = _mm_and_si128(_mm_and_si128(_mm_srli_epi16(p, 5), five), low);
                    cb = _mm_and_si128(_mm_and_si128(p, five), low);
                }
            };
            // The destination left of each group comes from the group before
            // as it was loaded (reading it back just after the store would
            // stall); it is only used where the source there is transparent,
            // which the store left as it was.
            __m128i before = _mm_insert_epi16(zero, d[0], 7);
            for (; c + 8 <= w - 1; c += 8) {
                const __m128i sp = load(s + c), dp = load(d + c);
                const __m128i leftOf = _mm_or_si128(_mm_slli_si128(dp, 2), _mm_srli_si128(before, 14));
                before = dp;
                __m128i sr, sg, sb;
                parts(sp, sr, sg, sb);
                __m128i count = _mm_set1_epi16(1);
                auto take = [&](bool inside, const std::uint16_t* sn, __m128i dn) {
                    if (!inside) return;
                    const __m128i open = _mm_cmpeq_epi16(load(sn), zero);  // transparent source there
                    __m128i cr, cg, cb;
                    parts(dn, cr, cg, cb);
                    sr = _mm_add_epi16(sr, _mm_and_si128(open, cr));
                    sg = _mm_add_epi16(sg, _mm_and_si128(open, cg));
                    sb = _mm_add_epi16(sb, _mm_and_si128(open, cb));
                    count = _mm_sub_epi16(count, open);
                };
                take(true, s + c - 1, leftOf);
                take(true, s + c + 1, load(d + c + 1));
                if (hasUp) take(true, s + c - a.srcPitch, load(d + c - a.dstPitch));
                if (hasDown) take(true, s + c + a.srcPitch, load(d + c + a.dstPitch));
                // sum / count as (sum * ceil(65536 / count)) >> 16, count 2..5.
                auto is = [&](int n) { return _mm_cmpeq_epi16(count, _mm_set1_epi16(static_cast<short>(n))); };
                const __m128i inverse = _mm_or_si128(
                    _mm_or_si128(_mm_and_si128(is(2), _mm_set1_epi16(static_cast<short>(32768))),
                                 _mm_and_si128(is(3), _mm_set1_epi16(21846))),
                    _mm_or_si128(_mm_and_si128(is(4), _mm_set1_epi16(16384)), _mm_and_si128(is(5), _mm_set1_epi16(13108))));
                const __m128i qr = _mm_mulhi_epu16(sr, inverse), qg = _mm_mulhi_epu16(sg, inverse),
                              qb = _mm_mulhi_epu16(sb, inverse);
                const __m128i mixed = is565 ? _mm_or_si128(_mm_or_si128(_mm_slli_epi16(qr, 11), _mm_slli_epi16(qg, 6)), qb)
                                            : _mm_or_si128(_mm_or_si128(_mm_slli_epi16(qr, 10), _mm_slli_epi16(qg, 5)), qb);
                const __m128i alone = is(1);
                const __m128i drawn = _mm_or_si128(_mm_and_si128(alone, sp), _mm_andnot_si128(alone, mixed));
                const __m128i clear = _mm_cmpeq_epi16(sp, zero);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + c),
                                 _mm_or_si128(_mm_and_si128(clear, dp), _mm_andnot_si128(clear, drawn)));
            }
        }
#endif
        for (; c < w; ++c) one(r, c);
    }
}

void DisplaceFast(const BlendArea& a, const PixelTerms& t, int lift)
{
    const bool is565 = t.layout == PixelTerms::Layout::Rgb565;
    for (int r = 0; r < a.height; ++r) {
        const std::uint16_t* s = a.src + r * a.srcPitch;
        std::uint16_t* d = a.dst + r * a.dstPitch;
        const int rowsBelow = a.height - r;
        for (int c = 0; c < a.width; ++c) {
            const std::uint32_t p = s[c];
            // The 5-bit red: 0 for a 5-5-5 pixel with the unused top bit set.
            const int red = is565 ? static_cast<int>(p >> 11) : static_cast<int>((p >> 10) & 31 & ((p >> 15) - 1));
            // Only pixels that move are written (an offset of 0 copies a pixel onto itself).
            if (p == 0) continue;
            const int o = red - lift;
            if (static_cast<std::uint32_t>(o - 1) >= static_cast<std::uint32_t>(rowsBelow - 1)) continue;
            d[c] = d[c + static_cast<std::ptrdiff_t>(o) * a.dstPitch];
        }
    }
}

void SmearInFast(const BlendArea& a, const BlendPlace& at, int mode, int pc, int pr)
{
    if (mode == 1) {
        for (int r = 0; r < a.height; ++r) {
            const std::uint16_t* s = a.src + r * a.srcPitch;
            std::uint16_t* d = a.dst + r * a.dstPitch;
            const std::uint16_t held = s[pc];
            const int repeated = std::min(pc + 1, a.width);  // columns 0 .. pc take the held pixel
            if (repeated > 0 && held != 0) kernels::FillRow16(d, repeated, held);
            const int from = std::max(0, pc + 1);
            if (from < a.width) kernels::CopyKeyRow16(d + from, s + from, a.width - from, 0);
            kernels::FillRow16(d - at.dstX, at.dstX, held);  // screen columns 0 .. x - 1 of this row
        }
    } else {
        const std::uint16_t* held = a.src + pr * a.srcPitch;
        for (int r = 0; r < at.dstY; ++r) kernels::CopyRow16(at.dstBase + r * a.dstPitch + at.dstX, held, a.width);
        for (int r = 0; r < a.height; ++r) {
            const std::uint16_t* s = r <= pr ? held : a.src + r * a.srcPitch;
            kernels::CopyKeyRow16(a.dst + r * a.dstPitch, s, a.width, 0);
        }
    }
}

void SmearOutFast(const BlendArea& a, const BlendPlace& at, bool down, long long reach)
{
    for (int r = 0; r < a.height; ++r) kernels::CopyKeyRow16(a.dst + r * a.dstPitch, a.src + r * a.srcPitch, a.width, 0);
    if (down) {
        const std::uint16_t* held = a.src + (a.height - 1) * a.srcPitch;
        const long long stop = std::min<long long>(reach, at.dstHeight);
        for (long long row = at.dstY + a.height; row < stop; ++row)
            kernels::CopyKeyRow16(at.dstBase + row * a.dstPitch + at.dstX, held, a.width, 0);
    } else {
        const long long stop = std::min<long long>(reach, at.dstWidth);
        const long long from = at.dstX + a.width;
        if (stop <= from) return;
        for (int r = 0; r < a.height; ++r) {
            const std::uint16_t held = a.src[r * a.srcPitch + a.width - 1];
            if (held == 0) continue;
            kernels::FillRow16(at.dstBase + (at.dstY + r) * a.dstPitch + from, static_cast<int>(stop - from), held);
        }
    }
}

void GlowFast(const BlendArea& a, const BlendPlace& at, const PixelTerms& t, const int shift[3], int directions,
              bool drawSource, int clipLeft, int clipTop, int clipRight, int clipBottom)
{
    const AddFallingFn addFalling = ChooseAddFalling();  // AVX2 unless the processor lacks it (or tests turn it off)
    const Split split = SplitFor(t);
    const int w = a.width, h = a.height;
    // A row of accumulators (and of lights) is four planes, red, green, blue
    // and touched, of `plane` bytes each; source column c is byte kGlowPad + c
    // of a plane, and a margin of kGlowPad bytes lies before and after the
    // planes, so one pass over all four planes at an offset of up to 29 bytes
    // either way adds a shifted row of lights to each plane.
    const int plane = RoundUp32(w + 2 * kGlowPad);
    const int span = 4 * plane;
    const int rowBytes = span + 2 * kGlowPad;
    static std::vector<std::uint8_t> light, early, late;  // scratch kept between calls
    light.assign(static_cast<std::size_t>(rowBytes), 0);  // the same margins, kept 0
    early.assign(static_cast<std::size_t>(kGlowRing) * rowBytes, 0);
    if (drawSource) late.assign(static_cast<std::size_t>(kGlowRing) * rowBytes, 0);
    std::uint8_t* const lateBase = drawSource ? late.data() : early.data();
    // Where the planes of row y start.
    auto earlyRow = [&](int y) {
        return early.data() + static_cast<std::size_t>(y & (kGlowRing - 1)) * rowBytes + kGlowPad;
    };
    auto lateRow = [&](int y) { return lateBase + static_cast<std::size_t>(y & (kGlowRing - 1)) * rowBytes + kGlowPad; };

    // Columns that can change: the source's, widened by the rays' reach.
    const int x0 = std::max(clipLeft, at.dstX - kGlowPad), x1 = std::min(clipRight, at.dstX + w + kGlowPad);
    const std::ptrdiff_t pitch = a.dstPitch;
    std::vector<std::uint16_t> drawn(static_cast<std::size_t>(std::max(0, x1 - x0)));

    // Applies the gathered light to row y and clears its ring rows. A drawn
    // source point starts from its own pixel with the late light only; every
    // other point from its old pixel with both.
    auto finish = [&](int y) {
        if (x1 <= x0) return;
        std::uint8_t* e = earlyRow(y);
        std::uint8_t* l = lateRow(y);
        std::uint16_t* d = at.dstBase + static_cast<std::ptrdiff_t>(y) * pitch;
        const int r = y - at.dstY;
        const int n = x1 - x0;
        const int j0 = x0 - at.dstX + kGlowPad;  // plane byte of column x0
        // The source pixels over the row's columns, 0 where none is drawn.
        std::fill(drawn.begin(), drawn.end(), 0);
        if (drawSource && r >= 0 && r < h) {
            const int c0 = std::max(0, x0 - at.dstX), c1 = std::min(w, x1 - at.dstX);
            const std::uint16_t* s = a.src + static_cast<std::ptrdiff_t>(r) * a.srcPitch;
            if (c1 > c0) std::copy(s + c0, s + c1, drawn.begin() + (at.dstX + c0 - x0));
        }
        int i = 0;
#ifdef OV_POSITIONAL_SSE2
        const bool is565 = split.is565;
        const __m128i zero = _mm_setzero_si128();
        for (; i + 8 <= n; i += 8) {
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x0 + i));
            const __m128i own = _mm_loadu_si128(reinterpret_cast<const __m128i*>(drawn.data() + i));
            const __m128i isDrawn16 = _mm_xor_si128(_mm_cmpeq_epi16(own, zero), _mm_set1_epi16(-1));
            const __m128i isDrawn8 = _mm_packs_epi16(isDrawn16, isDrawn16);  // 8 bytes, repeated
            __m128i light[4];
            for (int k = 0; k < 4; ++k) {
                const int at8 = k * plane + j0 + i;
                const __m128i le = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(e + at8));
                const __m128i ll = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(l + at8));
                const __m128i sum = drawSource ? _mm_adds_epu8(le, ll) : le;
                light[k] = _mm_or_si128(_mm_and_si128(isDrawn8, ll), _mm_andnot_si128(isDrawn8, sum));
            }
            const __m128i base = _mm_or_si128(_mm_and_si128(isDrawn16, own), _mm_andnot_si128(isDrawn16, old));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x0 + i), Lit8(is565, base, light));
        }
#endif
        for (; i < n; ++i) {
            const int j = j0 + i;
            const bool own = drawn[static_cast<std::size_t>(i)] != 0;
            unsigned light[4];
            for (int k = 0; k < 4; ++k) {
                const unsigned le = e[k * plane + j], ll = l[k * plane + j];
                light[k] = own ? ll : (drawSource ? std::min(255u, le + ll) : le);
            }
            d[x0 + i] = Lit(split, own ? drawn[static_cast<std::size_t>(i)] : d[x0 + i], light[0], light[1], light[2],
                            light[3]);
        }
        std::memset(e - kGlowPad, 0, static_cast<std::size_t>(rowBytes));
        if (drawSource) std::memset(l - kGlowPad, 0, static_cast<std::size_t>(rowBytes));
    };

    int next = std::max(clipTop, at.dstY - kGlowReach);  // first row not yet finished
    const int last = std::min(clipBottom, at.dstY + h + kGlowReach);
    std::uint8_t* const lights = light.data() + kGlowPad;  // where the planes start
    std::uint8_t* const lr = lights + kGlowPad;           // source column 0 of each plane
    std::uint8_t *const lg = lr + plane, *const lb = lg + plane, *const lt = lb + plane;
    // The noise table twice over, so that a run of up to 10000 entries from
    // any cursor is read without a wrap.
    static std::uint8_t noiseTwice[20000];  // copied every call: the table is rebuilt with the display
    std::memcpy(noiseTwice, NoiseTable, 10000);
    std::memcpy(noiseTwice + 10000, NoiseTable, 10000);
    std::vector<std::uint8_t> noise(static_cast<std::size_t>(w) + 8);
    const int shiftBy[3] = {std::clamp(shift[0], 0, 16), std::clamp(shift[1], 0, 16), std::clamp(shift[2], 0, 16)};
    for (int r = 0; r < h; ++r) {
        const int py = at.dstY + r;
        for (; next < py - kGlowReach && next < last; ++next) finish(next);

        // The row's lights, the noise cursor moving once per opaque pixel:
        // first each pixel's noise entry, then the lights from it.
        const std::uint16_t* s = a.src + static_cast<std::ptrdiff_t>(r) * a.srcPitch;
        {
            int cursor = detail::GlowNoiseCursor;
            for (int c0 = 0; c0 < w; c0 += 8192) {
                const int c1 = std::min(w, c0 + 8192);
                const std::uint8_t* table = noiseTwice + cursor;
                for (int c = c0; c < c1; ++c) {
                    noise[static_cast<std::size_t>(c)] = *table;
                    table += s[c] != 0 ? 1 : 0;
                }
                cursor = static_cast<int>(table - noiseTwice);
                if (cursor >= 10000) cursor -= 10000;
            }
            detail::GlowNoiseCursor = cursor;
        }
        std::uint32_t brightest = 0;
        int c = 0;
#ifdef OV_POSITIONAL_SSE2
        {
            const __m128i zero = _mm_setzero_si128(), five = _mm_set1_epi16(31);
            const __m128i sr = _mm_cvtsi32_si128(shiftBy[0]), sg = _mm_cvtsi32_si128(shiftBy[1]),
                          sb = _mm_cvtsi32_si128(shiftBy[2]);
            __m128i most = zero;
            for (; c + 8 <= w; c += 8) {
                const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + c));
                __m128i cr, cg, cb;
                if (split.is565) {
                    cr = _mm_srli_epi16(p, 11);
                    cg = _mm_and_si128(_mm_srli_epi16(p, 6), five);
                    cb = _mm_and_si128(p, five);
                } else {
                    const __m128i low = _mm_cmpeq_epi16(_mm_srli_epi16(p, 15), zero);
                    cr = _mm_and_si128(_mm_and_si128(_mm_srli_epi16(p, 10), five), low);
                    cg = _mm_and_si128(_mm_and_si128(_mm_srli_epi16(p, 5), five), low);
                    cb = _mm_and_si128(_mm_and_si128(p, five), low);
                }
                // A transparent pixel (0) has no light: its components are 0.
                const __m128i n =
                    _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(noise.data() + c)), zero);
                cr = _mm_subs_epu16(_mm_srl_epi16(cr, sr), n);
                cg = _mm_subs_epu16(_mm_srl_epi16(cg, sg), n);
                cb = _mm_subs_epu16(_mm_srl_epi16(cb, sb), n);
                const __m128i top = _mm_max_epi16(_mm_max_epi16(cr, cg), cb);
                most = _mm_max_epi16(most, top);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(lr + c), _mm_packus_epi16(cr, cr));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(lg + c), _mm_packus_epi16(cg, cg));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(lb + c), _mm_packus_epi16(cb, cb));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(lt + c), _mm_packus_epi16(top, top));
            }
            alignas(16) std::uint16_t lanes[8];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), most);
            for (std::uint16_t v : lanes) brightest = std::max<std::uint32_t>(brightest, v);
        }
#endif
        for (; c < w; ++c) {
            std::uint32_t cr = 0, cg = 0, cb = 0;
            if (s[c] != 0) {
                const std::uint32_t n = noise[static_cast<std::size_t>(c)];
                split(s[c], cr, cg, cb);
                cr = ShiftDown(cr, shiftBy[0]);
                cg = ShiftDown(cg, shiftBy[1]);
                cb = ShiftDown(cb, shiftBy[2]);
                cr = cr < n ? 0 : cr - n;
                cg = cg < n ? 0 : cg - n;
                cb = cb < n ? 0 : cb - n;
            }
            const std::uint32_t most = std::max({cr, cg, cb});
            lr[c] = static_cast<std::uint8_t>(cr);
            lg[c] = static_cast<std::uint8_t>(cg);
            lb[c] = static_cast<std::uint8_t>(cb);
            lt[c] = static_cast<std::uint8_t>(most);
            brightest = std::max(brightest, most);
        }

        // The m-th points of every ray, a whole row at a time: accumulator
        // byte i takes the light of source byte i - dx (m - 1).
        for (std::uint32_t m = 1; m < brightest; ++m) {
            const int k = static_cast<int>(m) - 1;
            const auto step = static_cast<std::uint8_t>(m);
            const int down = py + static_cast<int>(m), up = py - static_cast<int>(m);
            auto rays = [&](const GlowRay (&family)[3]) {
                Falling f{0, {0, 0, 0}};
                for (const GlowRay& ray : family)
                    if (directions & ray.bit) f.shift[f.count++] = ray.dx * k;
                return f;
            };
            const Falling downward = rays(kDown), upward = rays(kUp);
            if (down < clipBottom && downward.count > 0) addFalling(earlyRow(down), lights, span, step, downward);
            if (up >= clipTop && upward.count > 0) addFalling(lateRow(up), lights, span, step, upward);
            // Sideways: both rays' first points and every leftward point are
            // late light; the rightward ones past the first are early.
            Falling sideLate{0, {0, 0, 0}}, sideEarly{0, {0, 0, 0}};
            if (directions & 0x08) sideLate.shift[sideLate.count++] = -k;
            if (directions & 0x10) {
                Falling& to = m == 1 || !drawSource ? sideLate : sideEarly;
                to.shift[to.count++] = k;
            }
            if (sideLate.count > 0) addFalling(lateRow(py), lights, span, step, sideLate);
            if (sideEarly.count > 0) addFalling(earlyRow(py), lights, span, step, sideEarly);
        }
    }
    for (; next < last; ++next) finish(next);
}

}  // namespace ovDraw::positional
