// draw/effects/blend_frame.h - the blend frame of the 16-bit software effects
// and the pixel terms their rules are written in.
//
// A blend effect draws a rectangle of an object onto the back buffer, pixel
// by pixel, in the processor. Every such effect runs inside the same frame:
//
//   1. width = right - left, height = bottom - top; clip against Clip, in this
//      order: cut the right and bottom edges, then move the left and top
//      edges (x, y and the source's left and top move with them);
//   2. a clipped width or height below 0 returns 1 at once, nothing locked;
//      exactly 0 goes on (both surfaces are locked and unlocked, nothing drawn);
//   3. lock the object's surface, then the back buffer (whole surfaces,
//      DDLOCK_WAIT); a failed lock returns 0 (the source is unlocked again if
//      the back buffer failed), without a message and without RestoreAll;
//   4. draw the rows (the effect's body), then unlock the source, then the
//      back buffer, and return 1.
//
// Safety beyond the clip rectangle: the frame also keeps every pixel it hands
// to a body inside both locked surfaces. The source rectangle is cut to the
// object's surface and the destination to the back buffer, by the sizes the
// locks report, moving both sides together so that source and destination
// pixels stay paired. A missing surface (no display; an object number out of
// 0..1023 or a free slot, once the rectangle is visible) returns 0 like a
// failed lock; a lock that reports a depth other than 16 bits is unlocked
// again and returns 0. On a display whose back buffer is not 16-bit, or whose
// lookup tables were not built (see EffectTablesReady), the frame returns 1
// without locking or drawing.
// Coordinates are clipped in 64-bit arithmetic, so no argument overflows.
//
// Pixel terms (s the source pixel, d the destination pixel, 16-bit):
//   - transparent pixel: a source pixel of value 0; the destination stays as
//     it was there, in every effect (the object's colour key is not read);
//   - channel value: (p >> shift) & max, 0..31, or 0..63 for a 6-bit field;
//   - packing at the channel positions: (r << redShift) | (g << greenShift) |
//     (b << blueShift);
//   - 5-bit component: PixelRgbTable[p][ch], 0..31 (a 6-bit field halved; on
//     5-5-5, a pixel with the unused top bit set has components 0, 0, 0);
//   - packing at the 5-bit positions: (r << redShift5) | (g << greenShift5) |
//     (b << blueShift5). CrossFadeTable, FadeAddTable and SubtractTable hold
//     their entries already shifted there, so three entries are ORed.
//
// Use:
//     return detail::RunBlend(x, y, object, left, top, right, bottom,
//                             [&](const detail::BlendArea& a) { ...rows... });
// The body runs only when at least one pixel is to be walked.
//
// LIMITATIONS: not reentrant (one thread, one frame at a time); the source
// and destination must be different surfaces.
// DEPENDENCIES: draw/objects.h (Objects, BackBuffer, PixelFormat, tables),
// draw/draw.h (Clip), draw/draw_internal.h (EffectTablesReady).
#pragma once

#include "draw/draw.h"
#include "draw/draw_internal.h"
#include "draw/objects.h"

#include <cstddef>
#include <cstdint>

namespace ovDraw::detail {

// What a body walks: width x height pixel pairs, row by row.
struct BlendArea {
    std::uint16_t* dst;         // first destination pixel, in the back buffer
    std::ptrdiff_t dstPitch;    // pixels from one destination row to the next
    const std::uint16_t* src;   // first source pixel, in the object
    std::ptrdiff_t srcPitch;    // pixels from one source row to the next
    int width;                  // > 0 when a body runs
    int height;                 // > 0 when a body runs
    // Column and row number of the first walked pixel, counted from the corner
    // that the clip rectangle left (0, 0 unless the surfaces cut more off).
    // Effects whose rule uses positions add these to their own counters.
    int column0;
    int row0;
};

// Where the walked area lies on both locked surfaces, for effects that read
// or write beyond it (neighbours, strips out to the screen's edge, rays).
// Every pixel of a surface, row by row at its pitch, is safe to touch.
struct BlendPlace {
    std::uint16_t* dstBase;        // the back buffer's pixel (0, 0)
    int dstWidth, dstHeight;       // the back buffer's size, as its lock reports it
    int dstX, dstY;                // back-buffer position of the first walked pixel
    const std::uint16_t* srcBase;  // the object's pixel (0, 0)
    int srcWidth, srcHeight;       // the object surface's size
    int srcX, srcY;                // object position of the first walked pixel
};

// The frame of one call. The constructor clips and locks; the destructor
// unlocks (source first). Result() is what the effect returns.
class BlendFrame {
public:
    BlendFrame(int x, int y, int object, int left, int top, int right, int bottom);
    // Locks the object's surface and the back buffer whole, as above, for
    // effects that clip on their own: Locked() tells whether both are locked
    // and 16-bit, Place() and Area().srcPitch / dstPitch describe them.
    explicit BlendFrame(int object);
    ~BlendFrame();
    BlendFrame(const BlendFrame&) = delete;
    BlendFrame& operator=(const BlendFrame&) = delete;

    // True when both surfaces are locked and at least one pixel is to be walked.
    bool Visible() const { return visible_; }
    // 1: completed (drawn, or nothing visible, or not a 16-bit display);
    // 0: a surface was missing, could not be locked, or is not 16-bit.
    int Result() const { return result_; }
    const BlendArea& Area() const { return area_; }
    const BlendPlace& Place() const { return place_; }
    bool Locked() const { return locked_; }

private:
    IDirectDrawSurface* source_ = nullptr;  // locked while non-null
    void* sourceBits_ = nullptr;
    IDirectDrawSurface* target_ = nullptr;  // locked while non-null
    void* targetBits_ = nullptr;
    BlendArea area_{};
    BlendPlace place_{};
    bool visible_ = false;
    bool locked_ = false;

    bool Lock(int object, DDSURFACEDESC& src, DDSURFACEDESC& dst);
    int result_ = 1;
};

// Runs draw(const BlendArea&) inside the frame when there is something to
// draw; returns the frame's result.
template <class Draw>
int RunBlend(int x, int y, int object, int left, int top, int right, int bottom, Draw&& draw)
{
    BlendFrame frame(x, y, object, left, top, right, bottom);
    if (frame.Visible()) draw(frame.Area());
    return frame.Result();
}

// * * * Pixel terms * * *

inline bool IsTransparent(std::uint16_t s) { return s == 0; }

// The pixel layout of the back buffer, copied from PixelFormat once per call.
// Channel index 0 red, 1 green, 2 blue.
struct PixelTerms {
    enum class Layout { Rgb565, Rgb555, Other };

    std::uint32_t shift[3];
    std::uint32_t max[3];
    std::uint32_t shift5[3];
    std::uint32_t mask[3];
    std::uint16_t halfMask;
    Layout layout;

    static PixelTerms Current();

    // Channel value: 0..max[ch].
    std::uint32_t Channel(std::uint16_t p, int ch) const { return (p >> shift[ch]) & max[ch]; }
    // Packing at the channel positions (each value at most its max).
    std::uint16_t PackChannels(std::uint32_t r, std::uint32_t g, std::uint32_t b) const
    {
        return static_cast<std::uint16_t>((r << shift[0]) | (g << shift[1]) | (b << shift[2]));
    }
    // Packing at the 5-bit positions (each value 0..31).
    std::uint16_t Pack5(std::uint32_t r, std::uint32_t g, std::uint32_t b) const
    {
        return static_cast<std::uint16_t>((r << shift5[0]) | (g << shift5[1]) | (b << shift5[2]));
    }
};

// 5-bit components and packing of a 5-6-5 or 5-5-5 pixel by shifts and masks,
// for the fast kernels. On 5-5-5 a pixel with the unused top bit set has
// components 0, 0, 0 (as PixelRgbTable holds it).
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

inline Split SplitFor(const PixelTerms& t) { return Split{t.layout == PixelTerms::Layout::Rgb565}; }

// 5-bit component of a pixel: 0..31.
inline std::uint32_t Component5(std::uint16_t p, int ch) { return PixelRgbTable[p][ch]; }

// A float result of a channel, truncated toward zero and kept in 0..max
// (NaN gives 0): valid inputs never reach either bound's clamp.
inline std::uint32_t TruncateChannel(double value, std::uint32_t max)
{
    if (!(value > 0.0)) return 0;
    if (value >= static_cast<double>(max)) return max;
    return static_cast<std::uint32_t>(value);
}

// A level argument kept in 0..31, the range that indexes the tables.
inline int ClampLevel(int level) { return level < 0 ? 0 : (level > 31 ? 31 : level); }

}  // namespace ovDraw::detail
