// draw/effects/positional.cpp - the blend effects whose result at a pixel
// depends on its place in the drawn rectangle or on the pixels around it:
// opacity and cross-fade ramps, edge smoothing, block blur, displacement,
// smear and light rays. All run inside the blend frame (blend_frame.h).
//
// Positions c and r count from the corner the clip rectangle left, so a
// drawn area that the surfaces cut further (column0, row0) keeps its ramp
// steps. The drawn rectangle whose edges bound neighbours and blocks is the
// area walked. Each rule has a plain per-pixel form; the blur also has a
// fast form (running column and row sums), chosen once per call.
//
// LIMITATIONS: 16-bit back buffers only; not reentrant (PutGlow keeps its
// noise cursor engine-wide).
// DEPENDENCIES: draw/effects/blend_frame.h, the lookup tables.

#include "draw/effects/positional.h"

#include "draw/draw.h"
#include "draw/effects/blend_frame.h"
#include "draw/effects/positional_fast.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstddef>
#include <vector>

namespace ovDraw::detail {
int GlowNoiseCursor = 0;
}

namespace ovDraw::positional {

namespace {
bool referenceOnly = false;
}

void UseReference(bool on) { referenceOnly = on; }

float AlphaRampStep(float k)
{
    k -= 0.03125f;
    return k < 0.0f ? 0.0f : k;
}

// From 0 up to 2^19 every subtraction of 1/32 is exact (1/32 is a multiple of
// the spacing of the floats there, and so is every result), so n steps are
// k - n / 32 at once, or 0 once that falls to 0 or below. Other weights
// (outside the supported opacities) take single steps until one changes
// nothing, then no later step does either.
float AlphaRampSteps(float k, std::uint64_t n)
{
    while (n > 0) {
        if (k >= 0.0f && k < 524288.0f) {
            const double left = static_cast<double>(k) - static_cast<double>(n) * 0.03125;
            return left > 0.0 ? static_cast<float>(left) : 0.0f;
        }
        const float next = AlphaRampStep(k);
        if (std::bit_cast<std::uint32_t>(next) == std::bit_cast<std::uint32_t>(k)) return k;
        k = next;
        --n;
    }
    return k;
}

}  // namespace ovDraw::positional

namespace ovDraw {

namespace {

using detail::BlendArea;
using detail::BlendFrame;
using detail::BlendPlace;
using detail::ClampLevel;
using detail::Component5;
using detail::IsTransparent;
using detail::PixelTerms;
using detail::TruncateChannel;

bool UseFast()
{
#ifdef OV_FORCE_REFERENCE
    return false;
#else
    return !positional::referenceOnly;
#endif
}

// Runs body(area, place, terms) inside the frame when there is something to draw.
template <class Body>
int Frame(int x, int y, int object, int left, int top, int right, int bottom, Body body)
{
    BlendFrame frame(x, y, object, left, top, right, bottom);
    if (frame.Visible()) body(frame.Area(), frame.Place(), PixelTerms::Current());
    return frame.Result();
}

// * * * Ramps * * *

// The step counter of a ramp: counts positions past start, one step per interval.
struct RampCounter {
    std::uint32_t start;
    int interval;
    int count = 0;
    // Position pos is reached: true when one step is taken there.
    bool Advance(std::uint32_t pos)
    {
        if (pos <= start) return false;
        if (++count < interval) return false;
        count = 0;
        return true;
    }
    // Positions 0 .. end - 1 are reached from a counter at 0: the number of
    // steps taken, leaving the counter as Advance would, without the walk.
    std::uint64_t AdvanceTo(std::uint32_t end)
    {
        const std::uint64_t counted = end > start + 1 ? end - (start + 1) : 0;  // positions past start
        if (interval <= 1) return counted;                                       // each one steps
        const std::uint64_t total = static_cast<std::uint64_t>(count) + counted;
        count = static_cast<int>(total % static_cast<std::uint64_t>(interval));
        return total / static_cast<std::uint64_t>(interval);
    }
};

// Walks the ramp's positions (those before the walked area included, so
// their steps are counted) and calls pixel(row pointers, column, weights)
// for every opaque source pixel. Weight is float (alpha) or int (fade);
// steps(w, n) is w after n steps. The positions the surfaces cut off before
// the walked area (up to 2^31 of them) are counted in one go.
template <class Weight, class StepsFn, class PixelFn>
void Ramp(const BlendArea& a, bool vertical, int start, int interval, const Weight (&initial)[3], StepsFn steps,
          PixelFn pixel)
{
    RampCounter counter{static_cast<std::uint32_t>(start) & 0xFFFFu, interval};
    Weight k[3] = {initial[0], initial[1], initial[2]};
    auto stepAll = [&](std::uint64_t n) {
        if (n == 0) return;
        for (Weight& w : k) w = steps(w, n);
    };
    // Positions as unsigned 32-bit numbers: a cut of up to 2^31 plus the walked part.
    if (vertical) stepAll(counter.AdvanceTo(static_cast<std::uint32_t>(a.row0)));
    for (int row = 0; row < a.height; ++row) {
        std::uint16_t* d = a.dst + row * a.dstPitch;
        const std::uint16_t* s = a.src + row * a.srcPitch;
        if (vertical) {
            if (counter.Advance(static_cast<std::uint32_t>(a.row0) + static_cast<std::uint32_t>(row))) stepAll(1);
        } else {
            counter.count = 0;
            for (int ch = 0; ch < 3; ++ch) k[ch] = initial[ch];
            stepAll(counter.AdvanceTo(static_cast<std::uint32_t>(a.column0)));
        }
        for (int column = 0; column < a.width; ++column) {
            const std::uint32_t position = static_cast<std::uint32_t>(a.column0) + static_cast<std::uint32_t>(column);
            if (!vertical && counter.Advance(position)) stepAll(1);
            if (!IsTransparent(s[column])) d[column] = pixel(s[column], d[column], k);
        }
    }
}

// * * * Blur * * *

// Sum of the 5-bit components of the n x n block at (c0, r0), per channel.
void BlockSum(const BlendArea& a, int c0, int r0, int n, std::uint32_t sum[3])
{
    std::uint16_t s16[3] = {0, 0, 0};  // 16-bit sums: n <= 45 keeps them exact
    for (int r = r0; r < r0 + n; ++r) {
        const std::uint16_t* s = a.src + r * a.srcPitch;
        for (int c = c0; c < c0 + n; ++c)
            for (int ch = 0; ch < 3; ++ch) s16[ch] = static_cast<std::uint16_t>(s16[ch] + Component5(s[c], ch));
    }
    for (int ch = 0; ch < 3; ++ch) sum[ch] = s16[ch];
}

int BlockStart(int at, int n, int extent) { return at + n > extent ? extent - n : at; }

void BlurReference(const BlendArea& a, const PixelTerms& t, int n)
{
    const std::uint32_t area = static_cast<std::uint32_t>(n * n);
    for (int r = 0; r < a.height; ++r) {
        const std::uint16_t* s = a.src + r * a.srcPitch;
        std::uint16_t* d = a.dst + r * a.dstPitch;
        for (int c = 0; c < a.width; ++c) {
            if (IsTransparent(s[c])) continue;
            std::uint32_t sum[3];
            BlockSum(a, BlockStart(c, n, a.width), BlockStart(r, n, a.height), n, sum);
            d[c] = t.Pack5(sum[0] / area, sum[1] / area, sum[2] / area);
        }
    }
}

// Column sums over the block's rows, slid down one row at a time, then row
// sums slid along: each block sum costs a few additions instead of n x n.
void BlurFast(const BlendArea& a, const PixelTerms& t, int n)
{
    const std::uint32_t area = static_cast<std::uint32_t>(n * n);
    const int w = a.width;
    std::vector<std::uint32_t> column(static_cast<std::size_t>(w) * 3, 0);
    std::vector<std::uint32_t> block(static_cast<std::size_t>(w) * 3, 0);  // block sum starting at column c
    auto addRow = [&](int r, int sign) {
        const std::uint16_t* s = a.src + r * a.srcPitch;
        for (int c = 0; c < w; ++c) {
            const std::uint8_t* rgb = PixelRgbTable[s[c]];
            for (int ch = 0; ch < 3; ++ch) column[c * 3 + ch] += static_cast<std::uint32_t>(sign * rgb[ch]);
        }
    };
    for (int r = 0; r < n; ++r) addRow(r, +1);
    int blockTop = 0;
    for (int r = 0; r < a.height; ++r) {
        const int want = BlockStart(r, n, a.height);
        while (blockTop < want) {
            addRow(blockTop, -1);
            addRow(blockTop + n, +1);
            ++blockTop;
        }
        std::uint32_t run[3] = {0, 0, 0};
        for (int c = 0; c < n; ++c)
            for (int ch = 0; ch < 3; ++ch) run[ch] += column[c * 3 + ch];
        for (int c = 0; c + n <= w; ++c) {
            for (int ch = 0; ch < 3; ++ch) block[c * 3 + ch] = run[ch];
            if (c + n < w)
                for (int ch = 0; ch < 3; ++ch) run[ch] += column[(c + n) * 3 + ch] - column[c * 3 + ch];
        }
        const std::uint16_t* s = a.src + r * a.srcPitch;
        std::uint16_t* d = a.dst + r * a.dstPitch;
        for (int c = 0; c < w; ++c) {
            if (IsTransparent(s[c])) continue;
            const std::uint32_t* b = &block[static_cast<std::size_t>(BlockStart(c, n, w)) * 3];
            d[c] = t.Pack5(b[0] / area, b[1] / area, b[2] / area);
        }
    }
}

// * * * Glow * * *

// A shift below 0 counts as 0; 16 or more shifts every bit out.
std::uint32_t ShiftDown(std::uint32_t value, int shift)
{
    if (shift < 0) shift = 0;
    return shift >= 16 ? 0 : value >> shift;
}

struct Ray {
    int bit, dx, dy;  // point at step k: (c + dx * k, r + dy * (k + 1)), or r for dy 0
};
constexpr Ray kRays[8] = {{0x40, 0, -1}, {0x20, -1, -1}, {0x80, 1, -1}, {0x02, 0, 1},
                          {0x01, -1, 1}, {0x04, 1, 1},   {0x08, -1, 0}, {0x10, 1, 0}};

// The light of one pixel reaches at most 30 points per ray: a brightness of
// at most 31 is spent after 30 steps.
constexpr int kGlowSteps = 30;

// * * * Smear * * *

void PutKeyed(std::uint16_t& d, std::uint16_t v)
{
    if (!IsTransparent(v)) d = v;
}

// Smear modes 0 (down false: to the right) and 2 (down: downward). The
// rectangle first reaches to the display's edge less its own left (top).
// Only the object's columns (rows) up to p are read, so the frame walks just
// those and the last one read repeats out to the end of the clipped
// rectangle; an object narrower (shorter) than p + 1 repeats its last one.
int SmearOut(bool down, int x, int y, int p, int object, int left, int top, int right, int bottom)
{
    const std::int64_t at = down ? y : x;
    const std::int64_t first = down ? top : left;
    const std::int64_t end = (down ? DisplayHeight : DisplayWidth) - first;
    const std::int64_t clipLow = down ? Clip.top : Clip.left;
    const std::int64_t clipHigh = down ? Clip.bottom : Clip.right;
    const std::int64_t reach = std::min(at + (end - first), clipHigh);  // screen end of the smear, exclusive
    const std::int64_t firstDrawn = first + std::max<std::int64_t>(0, clipLow - at);
    const int walkedEnd = static_cast<int>(std::clamp<std::int64_t>(std::min(end, firstDrawn + p + 1), INT32_MIN, INT32_MAX));
    if (down) bottom = walkedEnd;
    else right = walkedEnd;
    return Frame(x, y, object, left, top, right, bottom, [&](const BlendArea& a, const BlendPlace& place, const PixelTerms&) {
        if (UseFast()) return positional::SmearOutFast(a, place, down, reach);
        for (int r = 0; r < a.height; ++r) {
            const std::uint16_t* s = a.src + r * a.srcPitch;
            std::uint16_t* d = a.dst + r * a.dstPitch;
            for (int c = 0; c < a.width; ++c) PutKeyed(d[c], s[c]);
        }
        if (down) {
            const std::uint16_t* held = a.src + (a.height - 1) * a.srcPitch;
            const std::int64_t stop = std::min<std::int64_t>(reach, place.dstHeight);
            for (std::int64_t row = place.dstY + a.height; row < stop; ++row) {
                std::uint16_t* d = place.dstBase + row * a.dstPitch + place.dstX;
                for (int c = 0; c < a.width; ++c) PutKeyed(d[c], held[c]);
            }
        } else {
            const std::int64_t stop = std::min<std::int64_t>(reach, place.dstWidth);
            for (int r = 0; r < a.height; ++r) {
                const std::uint16_t held = a.src[r * a.srcPitch + a.width - 1];
                if (IsTransparent(held)) continue;
                std::uint16_t* d = place.dstBase + (place.dstY + r) * a.dstPitch;
                for (std::int64_t column = place.dstX + a.width; column < stop; ++column) d[column] = held;
            }
        }
    });
}

}  // namespace

int PutAlphaRamp(int x, int y, float opacityRed, float opacityGreen, float opacityBlue, int vertical, int start,
                 int interval, int object, int left, int top, int right, int bottom)
{
    const float initial[3] = {1.0f - opacityRed, 1.0f - opacityGreen, 1.0f - opacityBlue};
    return Frame(x, y, object, left, top, right, bottom, [&](const BlendArea& a, const BlendPlace&, const PixelTerms& t) {
        if (UseFast() && positional::FastLayout(t))
            return positional::AlphaRampFast(a, t, vertical != 0, start, interval, initial);
        Ramp(
            a, vertical != 0, start, interval, initial, positional::AlphaRampSteps,
            [&t](std::uint16_t s, std::uint16_t d, const float (&k)[3]) {
                std::uint32_t out[3];
                for (int ch = 0; ch < 3; ++ch) {
                    const float weight = 1.0f - k[ch];
                    const double sum = static_cast<double>(t.Channel(s, ch)) * weight +
                                       static_cast<double>(t.Channel(d, ch)) * k[ch];
                    out[ch] = TruncateChannel(sum, t.max[ch]);
                }
                return t.PackChannels(out[0], out[1], out[2]);
            });
    });
}

int PutFadeRamp(int x, int y, int levelRed, int levelGreen, int levelBlue, int vertical, int start, int interval,
                int object, int left, int top, int right, int bottom)
{
    const int initial[3] = {31 - ClampLevel(levelRed), 31 - ClampLevel(levelGreen), 31 - ClampLevel(levelBlue)};
    return Frame(x, y, object, left, top, right, bottom, [&](const BlendArea& a, const BlendPlace&, const PixelTerms& t) {
        if (UseFast() && positional::FastLayout(t))
            return positional::FadeRampFast(a, t, vertical != 0, start, interval, initial);
        Ramp(
            a, vertical != 0, start, interval, initial,
            [](int k, std::uint64_t n) { return static_cast<std::uint64_t>(k) > n ? k - static_cast<int>(n) : 0; },
            [](std::uint16_t s, std::uint16_t d, const int (&k)[3]) {
                std::uint16_t out = 0;
                for (int ch = 0; ch < 3; ++ch) out |= CrossFadeTable[ch][k[ch]][Component5(s, ch)][Component5(d, ch)];
                return out;
            });
    });
}

int PutSmooth(int x, int y, int object, int left, int top, int right, int bottom)
{
    return Frame(x, y, object, left, top, right, bottom, [](const BlendArea& a, const BlendPlace&, const PixelTerms& t) {
        if (UseFast() && positional::FastLayout(t)) return positional::SmoothFast(a, t);
        for (int r = 0; r < a.height; ++r) {
            const std::uint16_t* s = a.src + r * a.srcPitch;
            std::uint16_t* d = a.dst + r * a.dstPitch;
            for (int c = 0; c < a.width; ++c) {
                if (IsTransparent(s[c])) continue;
                std::uint32_t sum[3] = {Component5(s[c], 0), Component5(s[c], 1), Component5(s[c], 2)};
                std::uint32_t count = 1;
                auto take = [&](bool inside, std::ptrdiff_t srcOffset, std::ptrdiff_t dstOffset) {
                    if (!inside || !IsTransparent(s[c + srcOffset])) return;
                    for (int ch = 0; ch < 3; ++ch) sum[ch] += Component5(d[c + dstOffset], ch);
                    ++count;
                };
                take(c > 0, -1, -1);
                take(c < a.width - 1, 1, 1);
                take(r > 0, -a.srcPitch, -a.dstPitch);
                take(r < a.height - 1, a.srcPitch, a.dstPitch);
                d[c] = count == 1 ? s[c] : t.Pack5(sum[0] / count, sum[1] / count, sum[2] / count);
            }
        }
    });
}

int PutBlur(int x, int y, int size, int object, int left, int top, int right, int bottom)
{
    return Frame(x, y, object, left, top, right, bottom, [&](const BlendArea& a, const BlendPlace&, const PixelTerms& t) {
        const int n = std::clamp(size, 1, std::min({a.width, a.height, 45}));
        if (UseFast() && n > 1 && positional::FastLayout(t)) positional::BlockBlurFast(a, t, n);
        else if (UseFast() && n > 1) BlurFast(a, t, n);
        else BlurReference(a, t, n);
    });
}

int PutDisplace(int x, int y, float strength, int object, int left, int top, int right, int bottom)
{
    const double drop = 31.0 - static_cast<double>(strength) * static_cast<double>(31.0f);
    const int lift = static_cast<int>(TruncateChannel(drop, 31));
    return Frame(x, y, object, left, top, right, bottom, [&](const BlendArea& a, const BlendPlace&, const PixelTerms& t) {
        if (UseFast() && positional::FastLayout(t)) return positional::DisplaceFast(a, t, lift);
        for (int r = 0; r < a.height; ++r) {
            const std::uint16_t* s = a.src + r * a.srcPitch;
            std::uint16_t* d = a.dst + r * a.dstPitch;
            for (int c = 0; c < a.width; ++c) {
                if (IsTransparent(s[c])) continue;
                int o = static_cast<int>(Component5(s[c], 0)) - lift;
                if (o < 1 || o >= a.height - r) o = 0;
                d[c] = d[c + o * a.dstPitch];
            }
        }
    });
}

int PutSmear(int x, int y, int mode, int position, int object, int left, int top, int right, int bottom)
{
    const int p = static_cast<int>(static_cast<std::uint32_t>(position) & 0xFFFFu);
    if (mode == 0 || mode == 2) return SmearOut(mode == 2, x, y, p, object, left, top, right, bottom);
    return Frame(x, y, object, left, top, right, bottom, [&](const BlendArea& a, const BlendPlace& at, const PixelTerms&) {
        // The repeated column (row) in the walked area's coordinates, kept
        // inside the object so that it is always a readable pixel.
        const int pc = std::clamp(p - a.column0, -at.srcX, at.srcWidth - 1 - at.srcX);
        const int pr = std::clamp(p - a.row0, -at.srcY, at.srcHeight - 1 - at.srcY);
        if (UseFast() && (mode == 1 || mode == 3)) return positional::SmearInFast(a, at, mode, pc, pr);
        if (mode == 1) {
            for (int r = 0; r < a.height; ++r) {
                const std::uint16_t* s = a.src + r * a.srcPitch;
                std::uint16_t* d = a.dst + r * a.dstPitch;
                for (int c = 0; c < a.width; ++c) PutKeyed(d[c], c <= pc ? s[pc] : s[c]);
                std::fill(d - at.dstX, d, s[pc]);  // screen columns 0 .. x - 1 of this row
            }
        } else if (mode == 3) {
            const std::uint16_t* held = a.src + pr * a.srcPitch;
            for (int r = 0; r < at.dstY; ++r)  // screen rows 0 .. y - 1 above the drawn columns
                std::copy(held, held + a.width, at.dstBase + r * a.dstPitch + at.dstX);
            for (int r = 0; r < a.height; ++r) {
                const std::uint16_t* s = r <= pr ? held : a.src + r * a.srcPitch;
                std::uint16_t* d = a.dst + r * a.dstPitch;
                for (int c = 0; c < a.width; ++c) PutKeyed(d[c], s[c]);
            }
        }
    });
}

int PutGlow(int x, int y, int shiftRed, int shiftGreen, int shiftBlue, int directions, int drawSource, int object,
            int left, int top, int right, int bottom)
{
    const int shift[3] = {shiftRed, shiftGreen, shiftBlue};
    return Frame(x, y, object, left, top, right, bottom, [&](const BlendArea& a, const BlendPlace& at, const PixelTerms& t) {
        // Rays light points inside the clip rectangle, kept on the back buffer.
        const int clipLeft = std::max<int>(Clip.left, 0), clipTop = std::max<int>(Clip.top, 0);
        const int clipRight = std::min<int>(Clip.right, at.dstWidth);
        const int clipBottom = std::min<int>(Clip.bottom, at.dstHeight);
        if (UseFast() && positional::FastLayout(t))
            return positional::GlowFast(a, at, t, shift, directions, drawSource != 0, clipLeft, clipTop, clipRight,
                                        clipBottom);
        for (int r = 0; r < a.height; ++r) {
            const std::uint16_t* s = a.src + r * a.srcPitch;
            for (int c = 0; c < a.width; ++c) {
                const std::uint16_t pixel = s[c];
                if (IsTransparent(pixel)) continue;
                const int px = at.dstX + c, py = at.dstY + r;
                if (drawSource != 0) at.dstBase[py * a.dstPitch + px] = pixel;
                const std::uint32_t noise = NoiseTable[detail::GlowNoiseCursor];
                if (++detail::GlowNoiseCursor >= 10000) detail::GlowNoiseCursor = 0;
                std::uint32_t light[3];
                for (int ch = 0; ch < 3; ++ch) {
                    const std::uint32_t b = ShiftDown(Component5(pixel, ch), shift[ch]);
                    light[ch] = b < noise ? 0 : b - noise;
                }
                for (int k = 0; k < kGlowSteps; ++k) {
                    for (std::uint32_t& b : light)
                        if (b > 0) --b;
                    if (light[0] == 0 && light[1] == 0 && light[2] == 0) break;
                    for (const Ray& ray : kRays) {
                        if ((directions & ray.bit) == 0) continue;
                        const int qx = px + ray.dx * k;
                        const int qy = py + (ray.dy == 0 ? 0 : ray.dy * (k + 1));
                        if (qx < clipLeft || qx >= clipRight || qy < clipTop || qy >= clipBottom) continue;
                        std::uint16_t& d = at.dstBase[qy * a.dstPitch + qx];
                        d = t.Pack5(std::min<std::uint32_t>(31, Component5(d, 0) + light[0]),
                                    std::min<std::uint32_t>(31, Component5(d, 1) + light[1]),
                                    std::min<std::uint32_t>(31, Component5(d, 2) + light[2]));
                    }
                }
            }
        }
    });
}

}  // namespace ovDraw
