// draw/effects/warp_fast.cpp - PutWarp's fast rows: when the texture lies
// inside the object (every wrapped coordinate is then a pixel), a row is
// only the map entries plus the offsets, one wrap each, and a copy; the
// source offsets of four pixels are worked out at a time (16-bit map
// entries, one multiply-add for row and column), the reads are one by one.

#include "draw/effects/warp_internal.h"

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
