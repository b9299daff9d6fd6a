// draw/effects/blend_fast.cpp - the fast blend kernels: the body in
// blend_simd.inc built twice, 8 pixels at a time with SSE2 and 16 at a time
// with AVX2, and a kernel set that picks the instruction set (once per call,
// AVX2 when the processor has it) and the layout (5-6-5 or 5-5-5).
//
// LIMITATIONS: the 5-6-5 and 5-5-5 layouts only (BlendKernelsFor sends any
// other layout to the reference kernels). On processors other than x86 the
// same body is built for the compiler's generic vectors.
// DEPENDENCIES: draw/effects/blend_kernels.h, draw/effects/kernels.h
// (whether the AVX2 paths are in use).

#include "draw/effects/blend_kernels.h"
#include "draw/effects/kernels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define OV_BLEND_X86 1
#endif

// Wide vectors pass between the inline helpers of one file only, so the
// warning about their calling convention does not apply.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace ovDraw::fast {

namespace {
using blend::BlendArea;
using ovDraw::detail::PixelTerms;
}  // namespace

#ifdef OV_BLEND_X86

namespace blend_sse2 {
namespace {
#define OV_BLEND_LANES 8
#define OV_BLEND_SSE2 1
#define OV_BLEND_ALL_SET(m) (_mm_movemask_epi8(reinterpret_cast<__m128i>(m)) == 0xFFFF)
#define OV_BLEND_NONE_SET(m) (_mm_movemask_epi8(reinterpret_cast<__m128i>(m)) == 0)
#define OV_BLEND_SELECT(m, a, b) (((a) & (m)) | ((b) & ~(m)))
#define OV_BLEND_SUBS(a, b) reinterpret_cast<U16>(_mm_subs_epu16(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)))
#define OV_BLEND_ADDS(a, b) reinterpret_cast<U16>(_mm_adds_epu16(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)))
#include "draw/effects/blend_simd.inc"
#undef OV_BLEND_LANES
#undef OV_BLEND_SSE2
#undef OV_BLEND_ALL_SET
#undef OV_BLEND_NONE_SET
#undef OV_BLEND_SUBS
#undef OV_BLEND_ADDS
#undef OV_BLEND_SELECT
}  // namespace
}  // namespace blend_sse2

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace blend_avx2 {
namespace {
#define OV_BLEND_LANES 16
#define OV_BLEND_AVX2 1
#define OV_BLEND_ALL_SET(m) (_mm256_movemask_epi8(reinterpret_cast<__m256i>(m)) == -1)
#define OV_BLEND_NONE_SET(m) (_mm256_movemask_epi8(reinterpret_cast<__m256i>(m)) == 0)
#define OV_BLEND_SELECT(m, a, b)                                                                  \
    reinterpret_cast<U16>(_mm256_blendv_epi8(reinterpret_cast<__m256i>(b), reinterpret_cast<__m256i>(a), \
                                             reinterpret_cast<__m256i>(m)))
#define OV_BLEND_SUBS(a, b) \
    reinterpret_cast<U16>(_mm256_subs_epu16(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b)))
#define OV_BLEND_ADDS(a, b) \
    reinterpret_cast<U16>(_mm256_adds_epu16(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b)))
#include "draw/effects/blend_simd.inc"
#undef OV_BLEND_LANES
#undef OV_BLEND_AVX2
#undef OV_BLEND_ALL_SET
#undef OV_BLEND_NONE_SET
#undef OV_BLEND_SUBS
#undef OV_BLEND_ADDS
#undef OV_BLEND_SELECT
}  // namespace
}  // namespace blend_avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#define OV_BLEND_DISPATCH(call)                 \
    do {                                        \
        if (detail::UsesAvx2()) blend_avx2::call; \
        else blend_sse2::call;                  \
    } while (0)

#else  // not x86: the generic vectors of the compiler

namespace blend_generic {
namespace {
template <class V>
bool AllSet(V m)
{
    for (int i = 0; i < static_cast<int>(sizeof(V) / 2); ++i)
        if (m[i] != 0xFFFF) return false;
    return true;
}
template <class V>
bool NoneSet(V m)
{
    for (int i = 0; i < static_cast<int>(sizeof(V) / 2); ++i)
        if (m[i] != 0) return false;
    return true;
}
template <class V>
V SubSaturate(V a, V b)
{
    return reinterpret_cast<V>(a > b) & (a - b);
}
template <class V>
V AddSaturate(V a, V b)
{
    const V sum = a + b;
    return sum | reinterpret_cast<V>(sum < a);
}
#define OV_BLEND_LANES 8
#define OV_BLEND_ALL_SET(m) AllSet(m)
#define OV_BLEND_NONE_SET(m) NoneSet(m)
#define OV_BLEND_SELECT(m, a, b) (((a) & (m)) | ((b) & ~(m)))
#define OV_BLEND_SUBS(a, b) SubSaturate(a, b)
#define OV_BLEND_ADDS(a, b) AddSaturate(a, b)
#include "draw/effects/blend_simd.inc"
#undef OV_BLEND_LANES
#undef OV_BLEND_ALL_SET
#undef OV_BLEND_NONE_SET
#undef OV_BLEND_SUBS
#undef OV_BLEND_ADDS
#undef OV_BLEND_SELECT
}  // namespace
}  // namespace blend_generic

#define OV_BLEND_DISPATCH(call) blend_generic::call

#endif

namespace {

bool Is565(const PixelTerms& t) { return t.layout == PixelTerms::Layout::Rgb565; }

void Half(const BlendArea& a, const PixelTerms& t) { OV_BLEND_DISPATCH(Half(a, t.halfMask)); }

void Alpha(const BlendArea& a, const PixelTerms& t, const float opacity[3], const float inverse[3])
{
    if (Is565(t)) OV_BLEND_DISPATCH(Alpha<true>(a, t, opacity, inverse));
    else OV_BLEND_DISPATCH(Alpha<false>(a, t, opacity, inverse));
}

void Fade(const BlendArea& a, const PixelTerms& t, const int level[3])
{
    if (Is565(t)) OV_BLEND_DISPATCH(Fade<true>(a, level));
    else OV_BLEND_DISPATCH(Fade<false>(a, level));
}

void Add(const BlendArea& a, const PixelTerms& t, int drop)
{
    if (Is565(t)) OV_BLEND_DISPATCH(Add<true>(a, drop));
    else OV_BLEND_DISPATCH(Add<false>(a, drop));
}

void Subtract(const BlendArea& a, const PixelTerms& t)
{
    if (Is565(t)) OV_BLEND_DISPATCH(Subtract<true>(a));
    else OV_BLEND_DISPATCH(Subtract<false>(a));
}

void Mask(const BlendArea& a, const PixelTerms&, std::uint16_t keep) { OV_BLEND_DISPATCH(Mask(a, keep)); }

void Bright(const BlendArea& a, const PixelTerms& t, const float factor[3])
{
    if (Is565(t)) OV_BLEND_DISPATCH(Bright<true>(a, t, factor));
    else OV_BLEND_DISPATCH(Bright<false>(a, t, factor));
}

void Dark(const BlendArea& a, const PixelTerms& t, const int level[3])
{
    if (Is565(t)) OV_BLEND_DISPATCH(Dark<true>(a, level));
    else OV_BLEND_DISPATCH(Dark<false>(a, level));
}

void Grey(const BlendArea& a, const PixelTerms& t)
{
    if (Is565(t)) OV_BLEND_DISPATCH(Grey<true>(a));
    else OV_BLEND_DISPATCH(Grey<false>(a));
}

}  // namespace

const blend::BlendKernels BlendKernelSet{Half, Alpha, Fade, Add, Subtract, Mask, Bright, Dark, Grey};

}  // namespace ovDraw::fast
