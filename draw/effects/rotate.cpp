// draw/effects/rotate.cpp - the rotating operations: every point of a
// destination rectangle is turned about the rectangle's centre through the
// 360-scaled SineTable and looked up in the source (plain, repeated, scaled,
// scaled and repeated, and a plane whose scale changes row by row).
//
// For rectangle column p and row q, with hw = W >> 1, hh = H >> 1:
//   U = 360 hw + (p - hw) C - (q - hh) S,  V = 360 hh + (p - hw) S + (q - hh) C
//   X = U / 360 - cx,  Y = V / 360 - cy   (integer divisions toward zero)
// where S, C are SineTable[angle], SineTable[angle + 90] and cx, cy centre the
// source in the rectangle. Only the visible window of the rectangle is
// walked (the rest would be computed and skipped); U and V are 64-bit, so no
// rectangle size overflows them. The plain walk divides by 360 at every
// pixel; the fast walk carries each quotient and its remainder along the
// row instead, to the same values, chosen once per call.
//
// LIMITATIONS: 16-bit back buffers only; source points outside the object's
// surface are never read (as if transparent).
// DEPENDENCIES: draw/effects/blend_frame.h (locking), SineTable, PixelRgbTable.

#include "draw/draw.h"
#include "draw/effects/blend_frame.h"
#include "draw/effects/rotate_fast.h"
#include "draw/effects/warp_internal.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace ovDraw::warp {

namespace {
bool referenceOnly = false;
}

void UseReference(bool on) { referenceOnly = on; }

namespace {

// The floats that share one spacing u with a neighbourhood around them: a
// binade [lo, hi) less its first and last float (or, near 0, all floats of
// magnitude below 2^-125, which are the multiples of 2^-149). Where a sum's
// rounded result lies in [A, B], the exact sum lies in [lo, hi] and rounds on
// the grid of u. (The first float is left out because just below lo the
// spacing halves; leaving out the last as well is only for symmetry.)
struct Binade {
    double a, b, u;
};

bool BinadeOf(float z, Binade& r)
{
    if (!std::isfinite(z)) return false;
    constexpr double kSmall = 0x1p-125;
    if (std::fabs(z) < kSmall) {
        r.u = 0x1p-149;
        r.a = -kSmall + r.u;
        r.b = kSmall - r.u;
        return true;
    }
    const int e = std::ilogb(z);  // 2^e <= |z| < 2^(e + 1)
    r.u = std::ldexp(1.0, e - 23);
    const double lo = std::ldexp(1.0, e), hi = std::ldexp(1.0, e + 1);
    r.a = z > 0 ? lo + r.u : -hi + r.u;
    r.b = z > 0 ? hi - r.u : -lo - r.u;
    return true;
}

bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

}  // namespace

// Inside one binade a float addition of a fixed step rounds the step to the
// same multiple d of u every time, once the value's last bit has settled (a
// step halfway between two multiples of u rounds to the even sum, which can
// change the first increment only): when two additions in a row add the same
// d inside the binade, every later one does until the sums leave it, so
// those are taken at once. Every addition that crosses into another binade
// is taken singly, as is one that changes nothing (then none later will).
// The bounds are on the safe side: a narrower binade, or a jump only with
// more additions left, costs passes, never a different result.
float AddRepeatedly(float value, float step, std::uint64_t times, std::uint64_t* passes)
{
    float z = value;
    while (times > 0) {
        if (passes != nullptr) ++*passes;
        const float z1 = z + step;
        if (SameBits(z1, z)) break;
        Binade r;
        if (times >= 2 && BinadeOf(z, r)) {
            const float z2 = z1 + step;
            const double d = static_cast<double>(z1) - z;
            const bool inside = z1 >= r.a && z1 <= r.b && z2 >= r.a && z2 <= r.b;
            if (inside && d != 0.0 && static_cast<double>(z2) - z1 == d) {
                // Room and d are whole multiples of u below 2^26: exact quotients.
                const double room = d > 0.0 ? r.b - z : z - r.a;
                const auto units = [&r](double v) { return static_cast<std::uint64_t>(v / r.u); };
                const std::uint64_t m = std::min(times, units(room) / units(std::fabs(d)));
                z = static_cast<float>(z + static_cast<double>(m) * d);
                times -= m;
                continue;
            }
        }
        z = z1;
        --times;
    }
    return z;
}

bool UseFast()
{
#ifdef OV_FORCE_REFERENCE
    return false;
#else
    return !referenceOnly;
#endif
}

}  // namespace ovDraw::warp

namespace ovDraw {

namespace {

using detail::BlendFrame;
using detail::BlendPlace;
using detail::PixelTerms;
using warp::ClipRotateWindow;
using warp::RotateWindow;

// trunc(a / 360) carried along a row: value = 360 * quotient + remainder
// with 0 <= remainder < 360 (a floor split), stepped by a fixed amount.
struct Quotient360 {
    std::int64_t floor;
    std::int64_t rest;
    std::int64_t stepFloor;
    std::int64_t stepRest;

    static std::int64_t FloorDiv(std::int64_t a) { return a >= 0 ? a / 360 : -((-a + 359) / 360); }
    Quotient360(std::int64_t value, std::int64_t step)
        : floor(FloorDiv(value)), rest(value - 360 * FloorDiv(value)), stepFloor(FloorDiv(step)),
          stepRest(step - 360 * FloorDiv(step))
    {
    }
    std::int64_t Truncated() const { return floor + (floor < 0 && rest != 0 ? 1 : 0); }
    void Step()
    {
        floor += stepFloor;
        rest += stepRest;
        if (rest >= 360) {
            rest -= 360;
            ++floor;
        }
    }
};

// What a rotating operation needs around its look-up.
struct RotateCall {
    std::int64_t left, top, right, bottom;  // destination rectangle
    int angle;
    int object;
    std::int64_t srcLeft, srcTop, sw, sh;
    bool drawsNothing = false;  // a zoom or step that is not a finite number
};

// The rectangle frame: clips the walk to the visible window, locks, and calls
// lookup(X, Y, source) -> the pixel to store, or -1 for nothing, at each
// visible position; source(X, Y) reads the source (0 outside the object).
// beginRow(q) runs before each visible row, q rising.
template <class Lookup, class BeginRow>
int RunRotate(const RotateCall& call, Lookup lookup, BeginRow beginRow, bool emptyDrawsNothing)
{
    if (BackBuffer == nullptr) return 0;
    if (!detail::EffectTablesReady) return 1;
    const std::int64_t W = call.right - call.left, H = call.bottom - call.top;
    const RotateWindow window = ClipRotateWindow(call.left, call.top, call.right, call.bottom);
    if (window.Empty()) return 1;
    const std::int64_t xStart = window.xStart, xEnd = window.xEnd, yStart = window.yStart, yEnd = window.yEnd;
    if (call.drawsNothing || (emptyDrawsNothing && (call.sw <= 0 || call.sh <= 0))) return 1;

    BlendFrame frame(call.object);
    if (!frame.Locked()) return frame.Result();
    const BlendPlace& at = frame.Place();
    const std::ptrdiff_t dstPitch = frame.Area().dstPitch, srcPitch = frame.Area().srcPitch;
    // The window also stays on the back buffer.
    const std::int64_t x0 = std::max(xStart, -call.left), x1 = std::min(xEnd, at.dstWidth - call.left);
    const std::int64_t y0 = std::max(yStart, -call.top), y1 = std::min(yEnd, at.dstHeight - call.top);

    const int angle = ((call.angle % 360) + 360) % 360;
    const std::int64_t S = SineTable[angle], C = SineTable[angle + 90];
    const std::int64_t hw = W >> 1, hh = H >> 1;
    const std::int64_t cx = (W - call.sw) >> 1, cy = (H - call.sh) >> 1;
    const std::int64_t U0 = 360 * hw + hh * S - hw * C, V0 = 360 * hh - hw * S - hh * C;
    const bool fast = warp::UseFast();

    auto sourceAt = [&](std::int64_t X, std::int64_t Y) -> std::uint16_t {
        const std::int64_t sx = call.srcLeft + X, sy = call.srcTop + Y;
        if (sx < 0 || sy < 0 || sx >= at.srcWidth || sy >= at.srcHeight) return 0;
        return at.srcBase[sy * srcPitch + sx];
    };
    for (std::int64_t q = y0; q < y1 && x0 < x1; ++q) {
        beginRow(q);
        std::uint16_t* d = at.dstBase + (call.top + q) * dstPitch + call.left;
        const std::int64_t U = U0 - q * S + x0 * C, V = V0 + q * C + x0 * S;
        if (fast) {
            Quotient360 u(U, C), v(V, S);
            for (std::int64_t p = x0; p < x1; ++p) {
                const std::int32_t out = lookup(u.Truncated() - cx, v.Truncated() - cy, sourceAt);
                if (out >= 0) d[p] = static_cast<std::uint16_t>(out);
                u.Step();
                v.Step();
            }
        } else {
            for (std::int64_t p = x0; p < x1; ++p) {
                const std::int64_t Up = U + (p - x0) * C, Vp = V + (p - x0) * S;
                const std::int32_t out = lookup(Up / 360 - cx, Vp / 360 - cy, sourceAt);
                if (out >= 0) d[p] = static_cast<std::uint16_t>(out);
            }
        }
    }
    return 1;
}

RotateCall Call(int left, int top, int right, int bottom, int angle, int object, int srcLeft, int srcTop, int srcRight,
                int srcBottom)
{
    return {left,   top,    right,  bottom, angle, object, srcLeft, srcTop, static_cast<std::int64_t>(srcRight) - srcLeft,
            static_cast<std::int64_t>(srcBottom) - srcTop};
}

// trunc(value / zoom) in double precision; false when the quotient is not a
// finite number inside int's range (a zoom at or near 0).
bool Scaled(std::int64_t value, double zoom, std::int64_t& out)
{
    const double q = std::trunc(static_cast<double>(value) / zoom);
    if (!(q >= -2147483648.0 && q <= 2147483647.0)) return false;
    out = static_cast<std::int64_t>(q);
    return true;
}

std::int64_t Mirror(std::int64_t v, std::int64_t n) { return (v < 0 ? -v : v) % n; }

// A source pixel as a look-up's result: 0 is transparent, nothing drawn.
std::int32_t Keyed(std::uint16_t s) { return s == 0 ? -1 : s; }

void NoRow(std::int64_t) {}

// The fast walk's arguments for a call.
warp::RotateSpec Spec(warp::RotateKind kind, const RotateCall& c, float zoom = 1.0f)
{
    warp::RotateSpec spec{kind, c.left, c.top, c.right, c.bottom, c.angle, c.object, c.srcLeft, c.srcTop, c.sw, c.sh};
    spec.zoom = zoom;
    spec.drawsNothing = c.drawsNothing;
    return spec;
}

}  // namespace

int Rotate(int left, int top, int right, int bottom, int angle, int object, int srcLeft, int srcTop, int srcRight,
           int srcBottom)
{
    const RotateCall c = Call(left, top, right, bottom, angle, object, srcLeft, srcTop, srcRight, srcBottom);
    if (warp::UseFast()) return warp::RotateFast(Spec(warp::RotateKind::Plain, c));
    return RunRotate(
        c,
        [&c](std::int64_t X, std::int64_t Y, auto& source) -> std::int32_t {
            if (X < 0 || Y < 0 || X >= c.sw || Y >= c.sh) return -1;
            return Keyed(source(X, Y));
        },
        NoRow, false);
}

int RotateTile(int left, int top, int right, int bottom, int angle, int object, int srcLeft, int srcTop, int srcRight,
               int srcBottom)
{
    const RotateCall c = Call(left, top, right, bottom, angle, object, srcLeft, srcTop, srcRight, srcBottom);
    if (warp::UseFast()) return warp::RotateFast(Spec(warp::RotateKind::Tile, c));
    return RunRotate(
        c,
        [&c](std::int64_t X, std::int64_t Y, auto& source) {
            return Keyed(source(Mirror(X, c.sw), Mirror(Y, c.sh)));
        },
        NoRow, true);
}

int RotateZoom(int left, int top, int right, int bottom, int angle, float zoom, int object, int srcLeft, int srcTop,
               int srcRight, int srcBottom)
{
    RotateCall c = Call(left, top, right, bottom, angle, object, srcLeft, srcTop, srcRight, srcBottom);
    c.drawsNothing = !std::isfinite(zoom);
    if (warp::UseFast()) return warp::RotateFast(Spec(warp::RotateKind::Zoom, c, zoom));
    return RunRotate(
        c,
        [&c, zoom](std::int64_t X, std::int64_t Y, auto& source) -> std::int32_t {
            std::int64_t sx, sy;
            if (!Scaled(X, zoom, sx) || !Scaled(Y, zoom, sy)) return -1;
            if (sx < 0 || sy < 0 || sx >= c.sw || sy >= c.sh) return -1;
            return Keyed(source(sx, sy));
        },
        NoRow, false);
}

int RotateZoomTile(int left, int top, int right, int bottom, int angle, float zoom, int object, int srcLeft,
                   int srcTop, int srcRight, int srcBottom)
{
    RotateCall c = Call(left, top, right, bottom, angle, object, srcLeft, srcTop, srcRight, srcBottom);
    c.drawsNothing = !std::isfinite(zoom);
    if (warp::UseFast()) return warp::RotateFast(Spec(warp::RotateKind::ZoomTile, c, zoom));
    return RunRotate(
        c,
        [&c, zoom](std::int64_t X, std::int64_t Y, auto& source) -> std::int32_t {
            std::int64_t sx, sy;
            if (!Scaled(X, zoom, sx) || !Scaled(Y, zoom, sy)) return -1;
            return Keyed(source(Mirror(sx, c.sw), Mirror(sy, c.sh)));
        },
        NoRow, true);
}

int RotatePlane(int left, int top, int right, int bottom, int angle, float zoomX, float zoomXStep, float zoomY,
                float zoomYStep, float tintRed, float tintGreen, float tintBlue, int object, int srcLeft, int srcTop,
                int srcRight, int srcBottom)
{
    RotateCall c = Call(left, top, right, bottom, angle, object, srcLeft, srcTop, srcRight, srcBottom);
    c.drawsNothing = !std::isfinite(zoomX) || !std::isfinite(zoomXStep) || !std::isfinite(zoomY) ||
                     !std::isfinite(zoomYStep);
    if (warp::UseFast()) {
        warp::RotateSpec spec = Spec(warp::RotateKind::Plane, c);
        spec.zoomX = zoomX;
        spec.zoomXStep = zoomXStep;
        spec.zoomY = zoomY;
        spec.zoomYStep = zoomYStep;
        spec.tint[0] = tintRed;
        spec.tint[1] = tintGreen;
        spec.tint[2] = tintBlue;
        return warp::RotateFast(spec);
    }
    const PixelTerms t = PixelTerms::Current();
    const double tint[3] = {tintRed, tintGreen, tintBlue};
    // The current row's zooms: the first row uses the given ones, each later
    // row adds the steps once more (32-bit float additions). The rows above
    // the visible window (up to 2^32 of them) are caught up in one go.
    float rowZoomX = zoomX, rowZoomY = zoomY;
    std::int64_t zoomRow = 0;
    auto beginRow = [&](std::int64_t q) {
        const auto rows = static_cast<std::uint64_t>(q - zoomRow);
        rowZoomX = warp::AddRepeatedly(rowZoomX, zoomXStep, rows);
        rowZoomY = warp::AddRepeatedly(rowZoomY, zoomYStep, rows);
        zoomRow = q;
    };
    return RunRotate(
        c,
        [&](std::int64_t X, std::int64_t Y, auto& source) -> std::int32_t {
            std::int64_t sx, sy;
            if (!Scaled(X, rowZoomX, sx) || !Scaled(Y, rowZoomY, sy)) return -1;
            const std::uint16_t s = source(Mirror(sx, c.sw), Mirror(sy, c.sh));
            if (s == 0) return -1;
            std::uint32_t out[3];
            for (int ch = 0; ch < 3; ++ch)
                out[ch] = detail::TruncateChannel(static_cast<double>(detail::Component5(s, ch)) * tint[ch], 31);
            return t.Pack5(out[0], out[1], out[2]);  // black included
        },
        beginRow, true);
}

}  // namespace ovDraw
