// draw/effects/rotate_fast.cpp - the fast walk of the rotating operations
// (rotate.cpp keeps the plain one and chooses, once per call).
//
// Same frame, same formulas, same pixels; what changes is where the work is
// done. Along a row the rotated coordinates are X = trunc(U / 360) - cx and
// Y = trunc(V / 360) - cy with U, V stepping by C and S; everything the rule
// does with X alone (the scale by the zoom, the mirror into the tile, the
// range test, the source column) and with Y alone (the same, and the source
// row) is worked out once per distinct value into two small tables, and the
// pixel loop only adds the two entries and reads the source. The tables
// cover every X and Y of the visible window (a few more than its width and
// height); for the plane, whose zooms change from row to row, every X and Y
// of the row. The quotients of a row are computed in 32 bits, which the
// compiler vectorises, when every U and V of the window fits; else they are
// carried along the row as a quotient and remainder in 64 bits. The plane's
// tint is three 32-entry tables per call.
//
// LIMITATIONS: 16-bit back buffers only; not reentrant (scratch rows are
// kept between calls).

#include "draw/effects/rotate_fast.h"

#include "draw/draw.h"
#include "draw/effects/blend_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace ovDraw::warp {

namespace {

using detail::BlendFrame;
using detail::BlendPlace;
using detail::PixelTerms;

constexpr std::int32_t kNone = -1;  // a table entry that draws nothing

std::int64_t FloorDiv360(std::int64_t a) { return a >= 0 ? a / 360 : -((-a + 359) / 360); }

// out[i] = trunc((u + i c) / 360) - base for i in [0, n), every u + i c inside int32.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default"), optimize("O3")))
#endif
void Quotients32(std::int32_t* out, std::int32_t u, std::int32_t c, std::int32_t base, int n)
{
    for (int i = 0; i < n; ++i) out[i] = (u + i * c) / 360 - base;
}

// The same for any 64-bit u and c, carried as floor quotient and remainder.
void Quotients64(std::int32_t* out, std::int64_t u, std::int64_t c, std::int64_t base, int n)
{
    std::int64_t floor = FloorDiv360(u), rest = u - 360 * floor;
    const std::int64_t stepFloor = FloorDiv360(c), stepRest = c - 360 * stepFloor;
    for (int i = 0; i < n; ++i) {
        out[i] = static_cast<std::int32_t>(floor + (floor < 0 && rest != 0 ? 1 : 0) - base);
        floor += stepFloor;
        rest += stepRest;
        if (rest >= 360) {
            rest -= 360;
            ++floor;
        }
    }
}

// out[i] = trunc((low + i) / zoom) in double precision, for i in [0, n).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default"), optimize("O3")))
#endif
void ScaledRun(double* out, std::int64_t low, int n, double zoom)
{
    for (int i = 0; i < n; ++i) out[i] = std::trunc(static_cast<double>(low + i) / zoom);
}

// out[i] = (start + |q[i]| % size) * scale for whole numbers |q[i]| < 2^31
// and size in 1 .. 2^31 - 1, in double precision: the quotient estimated by
// a product with 1 / size is off by at most one, which the two corrections
// undo, and every product and sum is a whole number below 2^53, so exact.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default"), optimize("O3")))
#endif
void MirrorRun(std::int32_t* __restrict out, const double* __restrict q, int count, double size, double start,
               double scale)
{
    const double inverse = 1.0 / size;
    for (int i = 0; i < count; ++i) {
        const double a = std::fabs(q[i]);
        double m = a - std::floor(a * inverse) * size;
        m = m < 0.0 ? m + size : m;
        m = m >= size ? m - size : m;
        out[i] = static_cast<std::int32_t>((start + m) * scale);
    }
}

// One axis's table: entry[v - low] for v in [low, high] is what coordinate v
// becomes (source column, or source row times the pitch), or kNone.
struct AxisTable {
    std::vector<std::int32_t> entry;
    std::int64_t low = 0;
};

// Fills the table for v in [low, high] of one axis: the scale (zoom != 0
// path), the mirror (tile) or the range test, then the source surface's
// bounds. start is the source rectangle's first column (row), size its width
// (height), extent the surface's, scale the pitch (1 for columns).
void FillAxis(AxisTable& table, std::int64_t low, std::int64_t high, bool zoomed, double zoom, bool tiled,
              std::int64_t start, std::int64_t size, std::int64_t extent, std::int64_t scale)
{
    table.low = low;
    const int count = static_cast<int>(high - low + 1);
    table.entry.resize(static_cast<std::size_t>(count));
    static std::vector<double> quotients;
    if (zoomed) {
        quotients.resize(static_cast<std::size_t>(count));
        ScaledRun(quotients.data(), low, count, zoom);
    }
    // The quotients rise or fall with v, so when both ends are numbers
    // inside int's range every one is; then a tile's entries are |q| % size
    // by a multiply (exact for 32-bit values) and, when the source
    // rectangle lies inside the surface, every entry is a pixel.
    const double first = zoomed ? quotients.front() : static_cast<double>(low);
    const double last = zoomed ? quotients.back() : static_cast<double>(high);
    const bool allNumbers = first >= -2147483647.0 && first <= 2147483647.0 && last >= -2147483647.0 &&
                            last <= 2147483647.0;
    if (tiled && allNumbers && size <= 0x7FFFFFFFLL && start >= 0 && start + size <= extent) {
        if (!zoomed) {
            quotients.resize(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) quotients[static_cast<std::size_t>(i)] = static_cast<double>(low + i);
        }
        MirrorRun(table.entry.data(), quotients.data(), count, static_cast<double>(size), static_cast<double>(start),
                  static_cast<double>(scale));
        return;
    }
    std::int64_t lastScaled = 0, lastMirror = -1;  // incremental |v| % size while v keeps its sign
    for (std::int64_t v = low; v <= high; ++v) {
        std::int64_t at = v;
        std::int32_t result = kNone;
        if (zoomed) {
            // trunc(v / zoom) must be a number inside int's range (as Scaled).
            const double q = quotients[static_cast<std::size_t>(v - low)];
            if (!(q >= -2147483648.0 && q <= 2147483647.0)) {
                table.entry[static_cast<std::size_t>(v - low)] = kNone;
                continue;
            }
            at = static_cast<std::int64_t>(q);
        }
        if (tiled) {
            // |at| % size, stepped from the previous value when it moved by less than size on the same side of 0.
            std::int64_t m;
            const std::int64_t delta = at - lastScaled;
            if (lastMirror >= 0 && (at >= 0) == (lastScaled >= 0) && delta > -size && delta < size) {
                m = lastMirror + (at >= 0 ? delta : -delta);
                if (m >= size) m -= size;
                if (m < 0) m += size;
            } else {
                m = (at < 0 ? -at : at) % size;
            }
            lastScaled = at;
            lastMirror = m;
            at = m;
        } else if (at < 0 || at >= size) {
            table.entry[static_cast<std::size_t>(v - low)] = kNone;
            continue;
        }
        const std::int64_t s = start + at;
        if (s >= 0 && s < extent) result = static_cast<std::int32_t>(s * scale);
        table.entry[static_cast<std::size_t>(v - low)] = result;
    }
}

// 5-bit components for the plane's tint, per layout.
struct Components {
    PixelTerms::Layout layout;
    void operator()(std::uint16_t p, std::uint32_t& r, std::uint32_t& g, std::uint32_t& b) const
    {
        if (layout == PixelTerms::Layout::Rgb565) {
            r = p >> 11;
            g = (p >> 6) & 31;
            b = p & 31;
        } else if (layout == PixelTerms::Layout::Rgb555) {
            if (p & 0x8000) {
                r = g = b = 0;
            } else {
                r = p >> 10;
                g = (p >> 5) & 31;
                b = p & 31;
            }
        } else {
            r = PixelRgbTable[p][0];
            g = PixelRgbTable[p][1];
            b = PixelRgbTable[p][2];
        }
    }
};

}  // namespace

RotateWindow ClipRotateWindow(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom)
{
    // At equality each comparison's two branches give the same bound (0, or
    // the whole width or height), so < and <= are alike here.
    const std::int64_t W = right - left, H = bottom - top;
    RotateWindow w{left < Clip.left ? Clip.left - left : 0, W, top < Clip.top ? Clip.top - top : 0, H};
    if (left + W > Clip.right) w.xEnd = Clip.right - left;
    if (top + H > Clip.bottom) w.yEnd = Clip.bottom - top;
    return w;
}

int RotateFast(const RotateSpec& call)
{
    if (BackBuffer == nullptr) return 0;
    if (!detail::EffectTablesReady) return 1;
    const std::int64_t W = call.right - call.left, H = call.bottom - call.top;
    const RotateWindow window = ClipRotateWindow(call.left, call.top, call.right, call.bottom);
    if (window.Empty()) return 1;
    const std::int64_t xStart = window.xStart, xEnd = window.xEnd, yStart = window.yStart, yEnd = window.yEnd;
    if (call.drawsNothing) return 1;
    const bool tiled = call.kind == RotateKind::Tile || call.kind == RotateKind::ZoomTile || call.kind == RotateKind::Plane;
    if (tiled && (call.sw <= 0 || call.sh <= 0)) return 1;

    BlendFrame frame(call.object);
    if (!frame.Locked()) return frame.Result();
    const BlendPlace& at = frame.Place();
    const std::ptrdiff_t dstPitch = frame.Area().dstPitch, srcPitch = frame.Area().srcPitch;
    const std::int64_t x0 = std::max(xStart, -call.left), x1 = std::min(xEnd, at.dstWidth - call.left);
    const std::int64_t y0 = std::max(yStart, -call.top), y1 = std::min(yEnd, at.dstHeight - call.top);
    if (x0 >= x1 || y0 >= y1) return 1;

    const int angle = ((call.angle % 360) + 360) % 360;
    const std::int64_t S = SineTable[angle], C = SineTable[angle + 90];
    const std::int64_t hw = W >> 1, hh = H >> 1;
    const std::int64_t cx = (W - call.sw) >> 1, cy = (H - call.sh) >> 1;
    const std::int64_t U0 = 360 * hw + hh * S - hw * C, V0 = 360 * hh - hw * S - hh * C;
    const int n = static_cast<int>(x1 - x0);

    // U and V over the window: linear in p and q, so their extremes are at the corners.
    std::int64_t uLow = std::numeric_limits<std::int64_t>::max(), uHigh = std::numeric_limits<std::int64_t>::min();
    std::int64_t vLow = uLow, vHigh = uHigh;
    for (std::int64_t q : {y0, y1 - 1})
        for (std::int64_t p : {x0, x1 - 1}) {
            const std::int64_t u = U0 - q * S + p * C, v = V0 + q * C + p * S;
            uLow = std::min(uLow, u);
            uHigh = std::max(uHigh, u);
            vLow = std::min(vLow, v);
            vHigh = std::max(vHigh, v);
        }
    auto truncated = [](std::int64_t a) { return a / 360; };
    const std::int64_t xLow = truncated(uLow) - cx, xHigh = truncated(uHigh) - cx;
    const std::int64_t yLow = truncated(vLow) - cy, yHigh = truncated(vHigh) - cy;
    const bool narrow = uLow >= INT32_MIN && uHigh <= INT32_MAX && vLow >= INT32_MIN && vHigh <= INT32_MAX;

    const bool zoomed = call.kind != RotateKind::Plain && call.kind != RotateKind::Tile;
    static AxisTable columns, rows;
    static std::vector<std::int32_t> xs, ys;
    xs.resize(static_cast<std::size_t>(n));
    ys.resize(static_cast<std::size_t>(n));
    if (call.kind != RotateKind::Plane) {
        FillAxis(columns, xLow, xHigh, zoomed, call.zoom, tiled, call.srcLeft, call.sw, at.srcWidth, 1);
        FillAxis(rows, yLow, yHigh, zoomed, call.zoom, tiled, call.srcTop, call.sh, at.srcHeight, srcPitch);
    }

    // The plane: its zooms row by row (as rotate.cpp steps them) and its tint.
    float rowZoomX = call.zoomX, rowZoomY = call.zoomY;
    std::int64_t zoomRow = 0;
    std::uint16_t tint[3][32] = {};
    const PixelTerms t = PixelTerms::Current();
    const Components split{t.layout};
    if (call.kind == RotateKind::Plane) {
        const double factor[3] = {call.tint[0], call.tint[1], call.tint[2]};
        for (int ch = 0; ch < 3; ++ch)
            for (std::uint32_t c = 0; c < 32; ++c) {
                const std::uint32_t v = detail::TruncateChannel(static_cast<double>(c) * factor[ch], 31);
                tint[ch][c] = static_cast<std::uint16_t>(v << t.shift5[ch]);
            }
    }

    const std::uint16_t* src = at.srcBase;
    for (std::int64_t q = y0; q < y1; ++q) {
        std::uint16_t* d = at.dstBase + (call.top + q) * dstPitch + call.left + x0;
        const std::int64_t U = U0 - q * S + x0 * C, V = V0 + q * C + x0 * S;
        std::int64_t xBase = cx + xLow, yBase = cy + yLow;
        if (call.kind == RotateKind::Plane) {
            while (zoomRow < q) {
                const float nextX = rowZoomX + call.zoomXStep, nextY = rowZoomY + call.zoomYStep;
                if (nextX == rowZoomX && nextY == rowZoomY) break;
                rowZoomX = nextX;
                rowZoomY = nextY;
                ++zoomRow;
            }
            zoomRow = q;
            // This row's X and Y run monotonically from one end to the other.
            const std::int64_t uEnd = U + (n - 1) * C, vEnd = V + (n - 1) * S;
            const std::int64_t rxLow = truncated(std::min(U, uEnd)) - cx, rxHigh = truncated(std::max(U, uEnd)) - cx;
            const std::int64_t ryLow = truncated(std::min(V, vEnd)) - cy, ryHigh = truncated(std::max(V, vEnd)) - cy;
            FillAxis(columns, rxLow, rxHigh, true, rowZoomX, true, call.srcLeft, call.sw, at.srcWidth, 1);
            FillAxis(rows, ryLow, ryHigh, true, rowZoomY, true, call.srcTop, call.sh, at.srcHeight, srcPitch);
            xBase = cx + rxLow;
            yBase = cy + ryLow;
        }
        if (narrow) {
            Quotients32(xs.data(), static_cast<std::int32_t>(U), static_cast<std::int32_t>(C),
                        static_cast<std::int32_t>(xBase), n);
            Quotients32(ys.data(), static_cast<std::int32_t>(V), static_cast<std::int32_t>(S),
                        static_cast<std::int32_t>(yBase), n);
        } else {
            Quotients64(xs.data(), U, C, xBase, n);
            Quotients64(ys.data(), V, S, yBase, n);
        }
        const std::int32_t* column = columns.entry.data();
        const std::int32_t* row = rows.entry.data();
        if (call.kind == RotateKind::Plane) {
            for (int i = 0; i < n; ++i) {
                const std::int32_t sx = column[xs[static_cast<std::size_t>(i)]], sy = row[ys[static_cast<std::size_t>(i)]];
                const std::uint16_t s = (sx | sy) < 0 ? 0 : src[sy + sx];
                std::uint32_t r, g, b;
                split(s, r, g, b);
                const auto tinted = static_cast<std::uint16_t>(tint[0][r] | tint[1][g] | tint[2][b]);
                d[i] = s != 0 ? tinted : d[i];
            }
        } else {
            for (int i = 0; i < n; ++i) {
                const std::int32_t sx = column[xs[static_cast<std::size_t>(i)]], sy = row[ys[static_cast<std::size_t>(i)]];
                const std::uint16_t s = (sx | sy) < 0 ? 0 : src[sy + sx];
                d[i] = s != 0 ? s : d[i];
            }
        }
    }
    return 1;
}

}  // namespace ovDraw::warp
