// draw/effects/kernels_fast.cpp - the vectorised row kernels of the copies,
// fills and the half mix on 16-bit pixels.
//
// On x86-64 the keyed copy, the mirrored keyed copy and the half mix run 16
// pixels at a time with AVX2 when the processor has it (chosen once, then a
// plain branch per rectangle or row), 8 at a time with SSE2 otherwise; the
// tail of a row runs pixel by pixel. Plain copies and fills are memcpy and a
// widened store loop, which the C library and the compiler already make as
// fast as the memory allows.
//
// LIMITATIONS: other processors get the scalar loops (the compiler may still
// vectorise them). Rows must not overlap.
// DEPENDENCIES: draw/effects/kernels.h; <immintrin.h> on x86-64.

#include "draw/effects/kernels.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// The macro is set for both 64-bit and 32-bit x86 and selects the SSE2/AVX2 paths below. Other
// processors compile only the scalar loops.
#define OV_KERNELS_X86 1
#endif

namespace ovDraw::fast {

namespace {

#ifdef OV_KERNELS_X86

// The flag is read on every dispatch, so changing it takes effect at the next row or rectangle
// call.
bool sse2Only = false;  // tests set it to run the SSE2 paths on an AVX2 processor

bool HasAvx2()
{
    // The processor is queried once, on the first call; later calls read only the cached result
    // and sse2Only.
    static const bool has = __builtin_cpu_supports("avx2");
    return has && !sse2Only;
}

// ---- keyed copy ----------------------------------------------------------

__attribute__((target("avx2"))) void CopyKeyRowAvx2(std::uint16_t* dst, const std::uint16_t* src, int count,
                                                    std::uint16_t key)
{
    // The cast to short keeps the key's bit pattern, so the 16-bit compare matches it exactly.
    const __m256i k = _mm256_set1_epi16(static_cast<short>(key));
    int i = 0;
    // A count below 16, zero or negative skips the vector loop; the tail loop then handles what is
    // left.
    for (; i + 16 <= count; i += 16) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i m = _mm256_cmpeq_epi16(s, k);
        // A 16-bit compare sets both bytes of a matching word, so movemask gives two bits per
        // pixel. No key pixels gives 0, and all 16 pixels keyed sets all 32 bits, which reads as
        // -1.
        const int bits = _mm256_movemask_epi8(m);
        // With no key pixel the source is stored directly, and dst is not read.
        if (bits == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
        } else if (bits != -1) {
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
            // blendv takes d in the bytes where the mask is set, that is the key pixels, and s
            // elsewhere. Both bytes of a word share one mask value, so whole pixels are chosen.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_blendv_epi8(s, d, m));
        }
    }
    // The tail runs pixel by pixel: with count 37, the vector loop covers 0..31 and this loop
    // covers 32..36.
    for (; i < count; ++i) {
        if (src[i] != key) dst[i] = src[i];
    }
}

void CopyKeyRowSse2(std::uint16_t* dst, const std::uint16_t* src, int count, std::uint16_t key)
{
    const __m128i k = _mm_set1_epi16(static_cast<short>(key));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i m = _mm_cmpeq_epi16(s, k);
        // With eight pixels the mask has 16 bits, so an all-key block reads as 0xFFFF rather than
        // -1.
        const int bits = _mm_movemask_epi8(m);
        if (bits == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
        } else if (bits != 0xFFFF) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
            // SSE2 has no byte blend, so the selection is built from and/andnot/or: key lanes keep
            // d, and all other lanes take s.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_and_si128(m, d), _mm_andnot_si128(m, s)));
        }
    }
    for (; i < count; ++i) {
        if (src[i] != key) dst[i] = src[i];
    }
}

// ---- mirrored keyed copy ---------------------------------------------------

__attribute__((target("avx2"))) void CopyKeyReverseRowAvx2(std::uint16_t* dst, const std::uint16_t* srcLast,
                                                           int count, std::uint16_t key)
{
    const __m256i k = _mm256_set1_epi16(static_cast<short>(key));
    // Reverse the 16 words of a register: the words within each 128-bit lane,
    // then the two lanes.
    const __m256i reverseWords = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1,
                                                  14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        // Pixels srcLast[-i-15] .. srcLast[-i], reversed.
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(srcLast - i - 15));
        // The byte shuffle works within each 128-bit lane, so it reverses only the eight words of
        // each half.
        s = _mm256_shuffle_epi8(s, reverseWords);
        // Swapping the two lanes completes the reversal of all 16 words.
        s = _mm256_permute2x128_si256(s, s, 0x01);
        const __m256i m = _mm256_cmpeq_epi16(s, k);
        const int bits = _mm256_movemask_epi8(m);
        if (bits == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
        } else if (bits != -1) {
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_blendv_epi8(s, d, m));
        }
    }
    for (; i < count; ++i) {
        const std::uint16_t p = srcLast[-i];
        if (p != key) dst[i] = p;
    }
}

void CopyKeyReverseRowSse2(std::uint16_t* dst, const std::uint16_t* srcLast, int count, std::uint16_t key)
{
    const __m128i k = _mm_set1_epi16(static_cast<short>(key));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        // The eight pixels srcLast[-i-7] .. srcLast[-i] are loaded lowest address first.
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(srcLast - i - 7));
        // Reverse the eight words: swap the halves, then the pairs, then the words of each pair.
        s = _mm_shuffle_epi32(s, _MM_SHUFFLE(0, 1, 2, 3));
        // Worked through: words w0..w7 become w6 w7 w4 w5 w2 w3 w0 w1 after the dword reversal,
        // and w7 w6 ... w0 after both word swaps.
        s = _mm_shufflelo_epi16(s, _MM_SHUFFLE(2, 3, 0, 1));
        s = _mm_shufflehi_epi16(s, _MM_SHUFFLE(2, 3, 0, 1));
        const __m128i m = _mm_cmpeq_epi16(s, k);
        const int bits = _mm_movemask_epi8(m);
        if (bits == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
        } else if (bits != 0xFFFF) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_and_si128(m, d), _mm_andnot_si128(m, s)));
        }
    }
    for (; i < count; ++i) {
        const std::uint16_t p = srcLast[-i];
        if (p != key) dst[i] = p;
    }
}

// ---- half mix ----------------------------------------------------------------

__attribute__((target("avx2"))) void HalfRowAvx2(std::uint16_t* dst, int count, std::uint16_t colourHalf,
                                                 std::uint16_t halfMask)
{
    // The logical 16-bit shift matches the unsigned scalar >> and cannot carry bits between
    // pixels. The 16-bit add wraps like the uint16_t cast in the tail.
    const __m256i c = _mm256_set1_epi16(static_cast<short>(colourHalf));
    const __m256i h = _mm256_set1_epi16(static_cast<short>(halfMask));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        p = _mm256_add_epi16(_mm256_and_si256(_mm256_srli_epi16(p, 1), h), c);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), p);
    }
    for (; i < count; ++i) {
        dst[i] = static_cast<std::uint16_t>(((dst[i] >> 1) & halfMask) + colourHalf);
    }
}

void HalfRowSse2(std::uint16_t* dst, int count, std::uint16_t colourHalf, std::uint16_t halfMask)
{
    const __m128i c = _mm_set1_epi16(static_cast<short>(colourHalf));
    const __m128i h = _mm_set1_epi16(static_cast<short>(halfMask));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        p = _mm_add_epi16(_mm_and_si128(_mm_srli_epi16(p, 1), h), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), p);
    }
    for (; i < count; ++i) {
        dst[i] = static_cast<std::uint16_t>(((dst[i] >> 1) & halfMask) + colourHalf);
    }
}

#endif  // OV_KERNELS_X86

// Scalar versions for other processors.
[[maybe_unused]] void CopyKeyRowScalar(std::uint16_t* dst, const std::uint16_t* src, int count, std::uint16_t key)
{
    // These loops are called only when OV_KERNELS_X86 is unset; on x86 they go uncalled, and
    // [[maybe_unused]] keeps that quiet.
    for (int i = 0; i < count; ++i) {
        if (src[i] != key) dst[i] = src[i];
    }
}

// srcLast points at the source row's last pixel, and reading srcLast[-i] walks it backwards.
[[maybe_unused]] void CopyKeyReverseRowScalar(std::uint16_t* dst, const std::uint16_t* srcLast, int count,
                                              std::uint16_t key)
{
    for (int i = 0; i < count; ++i) {
        if (srcLast[-i] != key) dst[i] = srcLast[-i];
    }
}

[[maybe_unused]] void HalfRowScalar(std::uint16_t* dst, int count, std::uint16_t colourHalf, std::uint16_t halfMask)
{
    // Each pixel is read and rewritten in place.
    for (int i = 0; i < count; ++i) {
        dst[i] = static_cast<std::uint16_t>(((dst[i] >> 1) & halfMask) + colourHalf);
    }
}

}  // namespace

void CopyRow16(std::uint16_t* dst, const std::uint16_t* src, int count)
{
    // A count of zero or below returns before the multiply, so a negative count never becomes a
    // huge byte size. The size is count * 2 bytes.
    if (count > 0) std::memcpy(dst, src, static_cast<std::size_t>(count) * 2);
}

void CopyKeyRow16(std::uint16_t* dst, const std::uint16_t* src, int count, std::uint16_t key)
{
#ifdef OV_KERNELS_X86
    if (HasAvx2()) CopyKeyRowAvx2(dst, src, count, key);
    else CopyKeyRowSse2(dst, src, count, key);
#else
    CopyKeyRowScalar(dst, src, count, key);
#endif
}

void CopyKeyReverseRow16(std::uint16_t* dst, const std::uint16_t* srcLast, int count, std::uint16_t key)
{
#ifdef OV_KERNELS_X86
    if (HasAvx2()) CopyKeyReverseRowAvx2(dst, srcLast, count, key);
    else CopyKeyReverseRowSse2(dst, srcLast, count, key);
#else
    CopyKeyReverseRowScalar(dst, srcLast, count, key);
#endif
}

void FillRow16(std::uint16_t* dst, int count, std::uint16_t value)
{
    if (count <= 0) return;
    // When both bytes of value are equal, as with 0x0000 or 0xFFFF, a byte fill writes the same
    // pixels.
    if ((value >> 8) == (value & 0xFF)) {
        std::memset(dst, value & 0xFF, static_cast<std::size_t>(count) * 2);
        return;
    }
    // Two pixels per 32-bit store once dst is aligned to 4 bytes; the
    // compiler widens this loop further.
    int i = 0;
    // A dst at an address that is 2 mod 4 gets one pixel first, so the pair stores that follow
    // start on a 4-byte boundary.
    if ((reinterpret_cast<std::uintptr_t>(dst) & 2) != 0) dst[i++] = value;
    // Both halves hold the same value, so the byte order does not change what each pixel receives.
    const std::uint32_t pair = value | (static_cast<std::uint32_t>(value) << 16);
    for (; i + 2 <= count; i += 2) {
        std::memcpy(dst + i, &pair, 4);
    }
    // The last pixel is left over only when the count after alignment is odd. Aligned with count
    // 5, pairs cover 0..3 and this writes 4; misaligned, 0 goes first, pairs cover 1..4 and
    // nothing is left.
    if (i < count) dst[i] = value;
}

void HalfRow16(std::uint16_t* dst, int count, std::uint16_t colourHalf, std::uint16_t halfMask)
{
#ifdef OV_KERNELS_X86
    if (HasAvx2()) HalfRowAvx2(dst, count, colourHalf, halfMask);
    else HalfRowSse2(dst, count, colourHalf, halfMask);
#else
    HalfRowScalar(dst, count, colourHalf, halfMask);
#endif
}

void CopyRect16(std::uint16_t* dst, int dstPitch, const std::uint16_t* src, int srcPitch, int width, int height)
{
    if (width <= 0) return;
    // When both pitches equal the width, the rows are contiguous in both buffers, so one copy of
    // width * height pixels does the whole rectangle.
    if (width == dstPitch && width == srcPitch) {
        CopyRow16(dst, src, width * height);
        return;
    }
    for (int y = 0; y < height; ++y) {
        // Each row copies width pixels; a height of zero or below copies nothing.
        std::memcpy(dst, src, static_cast<std::size_t>(width) * 2);
        dst += dstPitch;
        src += srcPitch;
    }
}

void CopyKeyRect16(std::uint16_t* dst, int dstPitch, const std::uint16_t* src, int srcPitch, int width, int height,
                   std::uint16_t key)
{
    if (width <= 0) return;
#ifdef OV_KERNELS_X86
    // The AVX2 check is made once per rectangle, and each row then goes straight to the chosen
    // helper without CopyKeyRow16's dispatch.
    if (HasAvx2()) {
        for (int y = 0; y < height; ++y, dst += dstPitch, src += srcPitch) CopyKeyRowAvx2(dst, src, width, key);
    } else {
        for (int y = 0; y < height; ++y, dst += dstPitch, src += srcPitch) CopyKeyRowSse2(dst, src, width, key);
    }
#else
    for (int y = 0; y < height; ++y, dst += dstPitch, src += srcPitch) CopyKeyRowScalar(dst, src, width, key);
#endif
}

void FillRect16(std::uint16_t* dst, int dstPitch, int width, int height, std::uint16_t value)
{
    if (width <= 0) return;
    // Contiguous rows let the whole rectangle go through one FillRow16 call, including its
    // byte-fill case.
    if (width == dstPitch) {
        FillRow16(dst, width * height, value);
        return;
    }
    // Each row is filled separately and goes through FillRow16's own alignment and byte-fill
    // checks.
    for (int y = 0; y < height; ++y, dst += dstPitch) FillRow16(dst, width, value);
}

void HalfRect16(std::uint16_t* dst, int dstPitch, int width, int height, std::uint16_t colourHalf,
                std::uint16_t halfMask)
{
    if (width <= 0) return;
#ifdef OV_KERNELS_X86
    // As with the keyed copy, the AVX2 check is made once for all rows.
    if (HasAvx2()) {
        for (int y = 0; y < height; ++y, dst += dstPitch) HalfRowAvx2(dst, width, colourHalf, halfMask);
    } else {
        for (int y = 0; y < height; ++y, dst += dstPitch) HalfRowSse2(dst, width, colourHalf, halfMask);
    }
#else
    for (int y = 0; y < height; ++y, dst += dstPitch) HalfRowScalar(dst, width, colourHalf, halfMask);
#endif
}

}  // namespace ovDraw::fast

namespace ovDraw::fast::detail {

void UseSse2Only(bool on)
{
#ifdef OV_KERNELS_X86
    // The flag goes through HasAvx2 on the next kernel call. Off x86 the call does nothing.
    sse2Only = on;
#else
    (void)on;
#endif
}

bool UsesAvx2()
{
#ifdef OV_KERNELS_X86
    // This returns false on an AVX2 processor while UseSse2Only is on, and always returns false
    // off x86.
    return HasAvx2();
#else
    return false;
#endif
}

}  // namespace ovDraw::fast::detail
