// draw/effects/warp_fast.cpp - PutWarp's fast rows: when the texture lies
// inside the object (every wrapped coordinate is then a pixel), a row is
// only the map entries plus the offsets, one wrap each, and a copy; the
// source offsets of four pixels are worked out at a time (16-bit map
// entries, one multiply-add for row and column), the reads are one by one.

#include "draw/effects/warp_internal.h"

#include "draw/effects/kernels.h"

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#define OV_WARP_SSE2 1
#endif

namespace ovDraw::warp {

void WarpRowsFast(std::uint16_t* dstBase, std::ptrdiff_t dstPitch, const std::uint16_t* srcBase,
                  std::ptrdiff_t srcPitch, std::int64_t x, std::int64_t y, std::int64_t i0, std::int64_t i1,
                  std::int64_t j0, std::int64_t j1, int uo, int vo)
{
    const int tw = WarpTextureWidth, th = WarpTextureHeight;
    for (std::int64_t i = i0; i < i1; ++i) {
        const WarpEntry* row = WarpMap + i * WarpMapWidth;
        std::uint16_t* d = dstBase + (y + i) * dstPitch + x;
        std::int64_t j = j0;
#ifdef OV_WARP_SSE2
        if (srcPitch < 32768 && tw <= 16384 && th <= 16384) {  // every sum and product fits its 16-bit lane
            // (u, v) pairs as 16-bit lanes: u + uo and v + vo, less the size where they reach it.
            const __m128i offset = _mm_set_epi16(static_cast<short>(vo), static_cast<short>(uo), static_cast<short>(vo),
                                                 static_cast<short>(uo), static_cast<short>(vo), static_cast<short>(uo),
                                                 static_cast<short>(vo), static_cast<short>(uo));
            const __m128i size = _mm_set_epi16(static_cast<short>(th), static_cast<short>(tw), static_cast<short>(th),
                                               static_cast<short>(tw), static_cast<short>(th), static_cast<short>(tw),
                                               static_cast<short>(th), static_cast<short>(tw));
            const __m128i below = _mm_sub_epi16(size, _mm_set1_epi16(1));
            const __m128i scale = _mm_set_epi16(static_cast<short>(srcPitch), 1, static_cast<short>(srcPitch), 1,
                                                static_cast<short>(srcPitch), 1, static_cast<short>(srcPitch), 1);
            alignas(16) std::int32_t at[4];
            for (; j + 4 <= j1; j += 4) {
                __m128i uv = _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j)), offset);
                uv = _mm_sub_epi16(uv, _mm_and_si128(_mm_cmpgt_epi16(uv, below), size));
                _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_madd_epi16(uv, scale));
                d[j] = srcBase[at[0]];
                d[j + 1] = srcBase[at[1]];
                d[j + 2] = srcBase[at[2]];
                d[j + 3] = srcBase[at[3]];
            }
        }
#endif
        for (; j < j1; ++j) {
            int tu = row[j].u + uo, tv = row[j].v + vo;
            if (tu >= tw) tu -= tw;
            if (tv >= th) tv -= th;
            d[j] = srcBase[tv * srcPitch + tu];
        }
    }
}

}  // namespace ovDraw::warp

// * * * The ripple * * *
//
// The plain ripple calls exp and cos for every point, and only the row it
// lands on, dy = trunc(float(H) * scale) with H = (cos(t) exp(vv - uu) + 1)
// amplitude / 2 + j, depends on them. The fast one first works H out
// approximately, with a proven margin: exp(vv - uu) as exp(vv) exp(-uu)
// (each from the library, once per row and per column: within a few units
// in the last place of the product), cos(t) by reduction to a quarter turn
// and its Taylor series (within 1e-14 for |t| up to 10^6). When H less and
// plus a margin far wider than those errors (and than the rounding of the
// plain sum) give the same dy, that dy is the plain rule's, since float
// rounding, the product by scale and trunc never reverse an order; else
// (and for larger t, and for a scale that is not a number) the point is
// worked out by the plain rule. The columns, the shear and every check
// are the plain rule's own.

#include "draw/effects/blend_frame.h"

#include <algorithm>
#include <cmath>
#include <vector>

#ifdef OV_WARP_SSE2
#include <immintrin.h>
#endif

namespace ovDraw::warp {

namespace {

constexpr double kCosLimit = 1e6;

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define OV_RIPPLE_CLONES __attribute__((target_clones("avx2", "default"), optimize("O3")))
#else
#define OV_RIPPLE_CLONES
#endif

// For each column k of a row: the row dy of its point, lowRow[k] == highRow[k]
// when the margin settles it.
OV_RIPPLE_CLONES void RippleRows(double* __restrict lowRow, double* __restrict highRow, double* __restrict columns,
                                 const double* __restrict uu, const double* __restrict expColumn, int count,
                                 double first, double step, double vv, double expRow, double frequency,
                                 double amplitude, double j, double jShear, double scale)
{
    const double twoOverPi = 0.63661977236758134308;
    const double pio2High = 1.57079632673412561417e+00;  // the first 33 bits of pi / 2
    const double pio2Low = 6.07710050650619224932e-11;   // pi / 2 less pio2High
    for (int k = 0; k < count; ++k) {
        const double t = std::sqrt(uu[k] + vv) * frequency;
        const double n = std::floor(t * twoOverPi + 0.5);
        const double r = (t - n * pio2High) - n * pio2Low;
        const double r2 = r * r;
        // Taylor series to r^16 and r^15 (|r| <= pi / 4 + a little).
        const double cosR =
            1.0 + r2 * (-1.0 / 2 + r2 * (1.0 / 24 + r2 * (-1.0 / 720 + r2 * (1.0 / 40320 + r2 * (-1.0 / 3628800 + r2 * (1.0 / 479001600 + r2 * (-1.0 / 87178291200.0 + r2 * (1.0 / 20922789888000.0))))))));
        const double sinR =
            r * (1.0 + r2 * (-1.0 / 6 + r2 * (1.0 / 120 + r2 * (-1.0 / 5040 + r2 * (1.0 / 362880 + r2 * (-1.0 / 39916800 + r2 * (1.0 / 6227020800.0 + r2 * (-1.0 / 1307674368000.0))))))));
        const long long quarter = static_cast<long long>(n) & 3;
        const double c = quarter == 0 ? cosR : quarter == 1 ? -sinR : quarter == 2 ? -cosR : sinR;
        const double e = expRow * expColumn[k];
        const double h = (c * e + 1.0) * amplitude / 2.0 + j;
        // The approximations are within 1e-13 of c e (|c e| < 3); the plain
        // sum's own roundings within a few units in the last place of h.
        const double margin = 1e-9 * (std::fabs(amplitude) + 1.0) + 1e-13 * std::fabs(h);
        const double low = std::trunc(static_cast<double>(static_cast<float>(h - margin)) * scale);
        const double high = std::trunc(static_cast<double>(static_cast<float>(h + margin)) * scale);
        const bool near = std::fabs(t) <= kCosLimit;
        lowRow[k] = near ? low : 0.0;
        highRow[k] = near ? high : 1.0;
        // The column: the rule's own trunc((i + j shear) scale), exactly.
        columns[k] = std::trunc((first + step * k + jShear) * scale);
    }
}

#ifdef OV_WARP_SSE2
// Wide vectors pass between this file's own lambdas only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
// RippleRows four columns at a time with AVX2 (the same bounds; no fused multiply-adds).
void RippleRowsAvx2(double* lowRow, double* highRow, double* columns, const double* uu, const double* expColumn,
                    int count, double first, double step, double vv, double expRow, double frequency,
                    double amplitude, double j, double jShear, double scale)
{
    int k = 0;
    const __m256d vvs = _mm256_set1_pd(vv), freq = _mm256_set1_pd(frequency), amp = _mm256_set1_pd(amplitude);
    const __m256d rowJ = _mm256_set1_pd(j), scales = _mm256_set1_pd(scale), expR = _mm256_set1_pd(expRow);
    const __m256d one = _mm256_set1_pd(1.0), half = _mm256_set1_pd(0.5), two = _mm256_set1_pd(2.0);
    const __m256d signless = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    auto mul = [](__m256d a, __m256d b) { return _mm256_mul_pd(a, b); };
    auto add = [](__m256d a, double b) { return _mm256_add_pd(a, _mm256_set1_pd(b)); };
    for (; k + 4 <= count; k += 4) {
        const __m256d t = _mm256_mul_pd(_mm256_sqrt_pd(_mm256_add_pd(_mm256_loadu_pd(uu + k), vvs)), freq);
        const __m256d n = _mm256_floor_pd(_mm256_add_pd(_mm256_mul_pd(t, _mm256_set1_pd(0.63661977236758134308)), half));
        const __m256d r = _mm256_sub_pd(_mm256_sub_pd(t, _mm256_mul_pd(n, _mm256_set1_pd(1.57079632673412561417e+00))),
                                        _mm256_mul_pd(n, _mm256_set1_pd(6.07710050650619224932e-11)));
        const __m256d r2 = _mm256_mul_pd(r, r);
        __m256d cosR = _mm256_set1_pd(1.0 / 20922789888000.0);
        cosR = add(mul(cosR, r2), -1.0 / 87178291200.0);
        cosR = add(mul(cosR, r2), 1.0 / 479001600);
        cosR = add(mul(cosR, r2), -1.0 / 3628800);
        cosR = add(mul(cosR, r2), 1.0 / 40320);
        cosR = add(mul(cosR, r2), -1.0 / 720);
        cosR = add(mul(cosR, r2), 1.0 / 24);
        cosR = add(mul(cosR, r2), -1.0 / 2);
        cosR = add(mul(cosR, r2), 1.0);
        __m256d sinR = _mm256_set1_pd(-1.0 / 1307674368000.0);
        sinR = add(mul(sinR, r2), 1.0 / 6227020800.0);
        sinR = add(mul(sinR, r2), -1.0 / 39916800);
        sinR = add(mul(sinR, r2), 1.0 / 362880);
        sinR = add(mul(sinR, r2), -1.0 / 5040);
        sinR = add(mul(sinR, r2), 1.0 / 120);
        sinR = add(mul(sinR, r2), -1.0 / 6);
        sinR = mul(add(mul(sinR, r2), 1.0), r);
        // The quarter turn n mod 4 (n is an integer well inside double's exact range).
        const __m256d quarter =
            _mm256_sub_pd(n, _mm256_mul_pd(_mm256_set1_pd(4.0), _mm256_floor_pd(_mm256_mul_pd(n, _mm256_set1_pd(0.25)))));
        const __m256d negSin = _mm256_sub_pd(_mm256_setzero_pd(), sinR), negCos = _mm256_sub_pd(_mm256_setzero_pd(), cosR);
        __m256d c = cosR;
        c = _mm256_blendv_pd(c, negSin, _mm256_cmp_pd(quarter, one, _CMP_EQ_OQ));
        c = _mm256_blendv_pd(c, negCos, _mm256_cmp_pd(quarter, two, _CMP_EQ_OQ));
        c = _mm256_blendv_pd(c, sinR, _mm256_cmp_pd(quarter, _mm256_set1_pd(3.0), _CMP_EQ_OQ));
        const __m256d e = _mm256_mul_pd(expR, _mm256_loadu_pd(expColumn + k));
        const __m256d h = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(c, e), one), amp), half), rowJ);
        const __m256d margin = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(1e-9), _mm256_add_pd(_mm256_and_pd(amp, signless), one)),
                                             _mm256_mul_pd(_mm256_set1_pd(1e-13), _mm256_and_pd(h, signless)));
        auto row = [&](__m256d value) {
            const __m256d rounded = _mm256_cvtps_pd(_mm256_cvtpd_ps(value));  // through float, as the rule
            return _mm256_round_pd(_mm256_mul_pd(rounded, scales), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        };
        const __m256d near = _mm256_cmp_pd(_mm256_and_pd(t, signless), _mm256_set1_pd(kCosLimit), _CMP_LE_OQ);
        _mm256_storeu_pd(lowRow + k, _mm256_blendv_pd(_mm256_setzero_pd(), row(_mm256_sub_pd(h, margin)), near));
        _mm256_storeu_pd(highRow + k, _mm256_blendv_pd(one, row(_mm256_add_pd(h, margin)), near));
        const __m256d i = _mm256_add_pd(_mm256_set1_pd(first),
                                        _mm256_mul_pd(_mm256_set1_pd(step), _mm256_set_pd(k + 3, k + 2, k + 1, k)));
        _mm256_storeu_pd(columns + k, _mm256_round_pd(_mm256_mul_pd(_mm256_add_pd(i, _mm256_set1_pd(jShear)), scales),
                                                      _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
    }
    if (k < count)
        RippleRows(lowRow + k, highRow + k, columns + k, uu + k, expColumn + k, count - k, first + step * k, step, vv,
                   expRow, frequency, amplitude, j, jShear, scale);
}
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#pragma GCC diagnostic pop
#endif

}  // namespace

void RippleFast(const detail::BlendArea& a, const detail::BlendPlace& at, std::int64_t clipLeft,
                std::int64_t clipTop, std::int64_t clipRight, std::int64_t clipBottom, int amplitude, int frequency,
                int step, float scale, float shear, double spanX, double spanY)
{
#ifdef OV_WARP_SSE2
    const bool avx2 = fast::detail::UsesAvx2();
#endif
    // The columns walked: their u, u u and exp(-u u).
    const int count = static_cast<int>((static_cast<std::int64_t>(a.width) + step - 1) / step);
    std::vector<double> uu(static_cast<std::size_t>(count)), expColumn(static_cast<std::size_t>(count));
    std::vector<double> lowRow(static_cast<std::size_t>(count)), highRow(static_cast<std::size_t>(count));
    std::vector<double> columns(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const std::int64_t i = static_cast<std::int64_t>(k) * step;
        const float u = static_cast<float>(2.0 / spanX * static_cast<double>(i) - 1.0);
        uu[static_cast<std::size_t>(k)] = static_cast<double>(u) * u;
        expColumn[static_cast<std::size_t>(k)] = std::exp(-uu[static_cast<std::size_t>(k)]);
    }
    for (std::int64_t j = 0; j < a.height; j += step) {
        const float v = static_cast<float>(2.0 / spanY * static_cast<double>(j) - 1.0);
        const double vv = static_cast<double>(v) * v;
        const double jShear = static_cast<double>(j) * shear;
#ifdef OV_WARP_SSE2
        if (avx2)
            RippleRowsAvx2(lowRow.data(), highRow.data(), columns.data(), uu.data(), expColumn.data(), count, 0.0,
                           static_cast<double>(step), vv, std::exp(vv), static_cast<double>(frequency),
                           static_cast<double>(amplitude), static_cast<double>(j), jShear, static_cast<double>(scale));
        else
#endif
            RippleRows(lowRow.data(), highRow.data(), columns.data(), uu.data(), expColumn.data(), count, 0.0,
                       static_cast<double>(step), vv, std::exp(vv), static_cast<double>(frequency),
                       static_cast<double>(amplitude), static_cast<double>(j), jShear, static_cast<double>(scale));
        const std::uint16_t* src = a.src + j * a.srcPitch;
        for (int k = 0; k < count; ++k) {
            const std::int64_t i = static_cast<std::int64_t>(k) * step;
            double dy = lowRow[static_cast<std::size_t>(k)];
            if (dy != highRow[static_cast<std::size_t>(k)]) {
                // Too near a boundary (or not settled): the plain rule.
                const double uk = uu[static_cast<std::size_t>(k)];
                const double e = std::exp(vv - uk);
                const double c = std::cos(std::sqrt(uk + vv) * frequency);
                const float h = static_cast<float>((c * e + 1.0) * amplitude / 2.0 + static_cast<double>(j));
                dy = std::trunc(static_cast<double>(h) * scale);
            }
            const double dx = columns[static_cast<std::size_t>(k)];
            if (!(dx >= -2147483648.0 && dx <= 2147483647.0 && dy >= -2147483648.0 && dy <= 2147483647.0)) continue;
            const std::int64_t px = at.dstX + static_cast<std::int64_t>(dx);
            const std::int64_t py = at.dstY + static_cast<std::int64_t>(dy);
            if (px < clipLeft || px >= clipRight || py < clipTop || py >= clipBottom) continue;
            at.dstBase[py * a.dstPitch + px] = src[i];
        }
    }
}

}  // namespace ovDraw::warp
