// platform/core/gdi_shapes.cpp - lines, rectangles, polygons, Bezier curves
// and inversion on a DC's pixels, with its pen, brush and background.
//
// Everything is clipped to the target before a pixel is stepped, so a shape
// costs time in proportion to what of it is visible, wherever in the 32-bit
// range its coordinates lie:
//   * one-pixel lines have an exact position formula per step (128-bit
//     products); the first and last visible steps are found by search on it;
//   * wide pens are clipped to the reach of the pen around the target, then
//     drawn row by row over the target's rows, each row's span solved in
//     closed form;
//   * fills sweep the target's rows once with the edges that cross each
//     row (sorted by their first row), stepping every edge's exact crossing
//     from row to row;
//   * a polygon's wide outline is swept the same way, each row's spans
//     merged before they are painted;
//   * Bezier curves drop the pieces whose control points lie off the target
//     before flattening the rest.
// The pixel rules are described in platform/gdi.h.

#include "platform/core/gdi_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

using namespace ovPlatform;
using namespace ovPlatform::detail;

namespace {

using i64 = long long;
using i128 = __int128;

struct PenStyle {
    int width;
    std::uint32_t raw;
};

struct FillStyle {
    bool any = false;           // false: a hollow brush
    bool hatched = false;
    int hatch = 0;
    std::uint32_t raw = 0;
    bool gaps = false;          // a hatch in OPAQUE mode: its gaps take gapRaw
    std::uint32_t gapRaw = 0;
};

PlatformDc* Drawable(HDC handle)
{
    PlatformDc* dc = AsDc(handle);
    return dc && dc->pixels && dc->width > 0 && dc->height > 0 ? dc : nullptr;
}

PenStyle PenOf(const PlatformDc& dc)
{
    if (!dc.pen) return {1, PackColour(dc.layout, RGB(0, 0, 0))};  // the stock black pen
    const auto* pen = static_cast<const PenData*>(dc.pen->extra);
    return {pen->width, PackColour(dc.layout, pen->colour)};
}

FillStyle FillOf(const PlatformDc& dc)
{
    FillStyle fill;
    if (!dc.brush) {  // the stock white brush
        fill.any = true;
        fill.raw = PackColour(dc.layout, RGB(255, 255, 255));
        return fill;
    }
    const auto* brush = static_cast<const BrushData*>(dc.brush->extra);
    fill.any = brush->style != BS_HOLLOW;
    fill.hatched = brush->style == BS_HATCHED;
    fill.hatch = brush->hatch;
    fill.raw = PackColour(dc.layout, brush->colour);
    fill.gaps = fill.hatched && dc.bkMode == OPAQUE;
    fill.gapRaw = PackColour(dc.layout, dc.bkColor & 0x00FFFFFF);
    return fill;
}

std::uint8_t* RowOf(PlatformDc& dc, i64 y) { return dc.pixels + static_cast<std::ptrdiff_t>(y) * dc.pitch; }

void Plot(PlatformDc& dc, i64 x, i64 y, std::uint32_t raw)
{
    WriteRaw(RowOf(dc, y), static_cast<int>(x), BytesPerPixel(dc.layout), raw);
}

// Pixels x0..x1 of row y (all inside the target) in one colour.
void Span(PlatformDc& dc, i64 y, i64 x0, i64 x1, std::uint32_t raw)
{
    std::uint8_t* row = RowOf(dc, y);
    const int bytes = BytesPerPixel(dc.layout);
    for (i64 x = x0; x <= x1; ++x) WriteRaw(row, static_cast<int>(x), bytes, raw);
}

bool OnHatch(int hatch, i64 x, i64 y)
{
    const bool horizontal = (y & 7) == 0;
    const bool vertical = (x & 7) == 0;
    const bool forward = ((x - y) & 7) == 0;
    const bool backward = ((x + y) & 7) == 7;
    switch (hatch) {
    case HS_HORIZONTAL: return horizontal;
    case HS_VERTICAL: return vertical;
    case HS_FDIAGONAL: return forward;
    case HS_BDIAGONAL: return backward;
    case HS_CROSS: return horizontal || vertical;
    default: return forward || backward;  // HS_DIAGCROSS
    }
}

// Pixels x0..x1 of row y with the brush; the caller clips to the target.
void FillSpan(PlatformDc& dc, const FillStyle& fill, i64 y, i64 x0, i64 x1)
{
    x0 = std::max<i64>(x0, 0);
    x1 = std::min<i64>(x1, dc.width - 1);
    if (x0 > x1 || y < 0 || y >= dc.height) return;
    if (!fill.hatched) {
        Span(dc, y, x0, x1, fill.raw);
        return;
    }
    std::uint8_t* row = RowOf(dc, y);
    const int bytes = BytesPerPixel(dc.layout);
    for (i64 x = x0; x <= x1; ++x) {
        if (OnHatch(fill.hatch, x, y))
            WriteRaw(row, static_cast<int>(x), bytes, fill.raw);
        else if (fill.gaps)
            WriteRaw(row, static_cast<int>(x), bytes, fill.gapRaw);
    }
}

i128 FloorDiv(i128 a, i128 b)  // b > 0
{
    i128 q = a / b;
    if (a % b != 0 && a < 0) --q;
    return q;
}

// The one-pixel line from (x1, y1) towards (x2, y2), the end excluded. Step
// i (0 <= i < n, n the longer axis' distance) lies at a1 + i along that axis
// and b1 + floor((2 i m + n) / 2n) along the other (m its distance), which
// rounds to the nearest pixel with halves away from the start.
void ThinLine(PlatformDc& dc, i64 x1, i64 y1, i64 x2, i64 y2, std::uint32_t raw)
{
    const bool xMajor = std::llabs(x2 - x1) >= std::llabs(y2 - y1);
    const i64 a1 = xMajor ? x1 : y1;
    const i64 b1 = xMajor ? y1 : x1;
    const i64 da = xMajor ? x2 - x1 : y2 - y1;
    const i64 db = xMajor ? y2 - y1 : x2 - x1;
    const i64 n = std::llabs(da);
    const i64 m = std::llabs(db);
    if (n == 0) return;
    const int sa = da > 0 ? 1 : -1;
    const int sb = db > 0 ? 1 : (db < 0 ? -1 : 0);
    const i64 aSize = xMajor ? dc.width : dc.height;
    const i64 bSize = xMajor ? dc.height : dc.width;
    const i64 den = 2 * n;
    auto minorStep = [&](i64 i) { return static_cast<i64>(FloorDiv(i128(2) * i * m + n, den)); };

    // Steps whose major coordinate is inside the target.
    i64 lo = 0;
    i64 hi = n - 1;
    if (sa > 0) {
        lo = std::max(lo, -a1);
        hi = std::min(hi, aSize - 1 - a1);
    } else {
        lo = std::max(lo, a1 - (aSize - 1));
        hi = std::min(hi, a1);
    }
    if (lo > hi) return;
    // ... and whose minor coordinate is: minorStep is non-decreasing, so
    // the visible steps are one run, found by two searches.
    i64 qMin = 0;
    i64 qMax = 0;
    if (sb > 0) {
        qMin = -b1;
        qMax = bSize - 1 - b1;
    } else if (sb < 0) {
        qMin = b1 - (bSize - 1);
        qMax = b1;
    } else if (b1 < 0 || b1 >= bSize) {
        return;
    }
    i64 l = lo;
    i64 h = hi + 1;
    while (l < h) {
        const i64 mid = l + (h - l) / 2;
        if (minorStep(mid) >= qMin) h = mid; else l = mid + 1;
    }
    lo = l;
    h = hi + 1;
    while (l < h) {
        const i64 mid = l + (h - l) / 2;
        if (minorStep(mid) > qMax) h = mid; else l = mid + 1;
    }
    hi = l - 1;
    if (lo > hi) return;

    const i128 start = i128(2) * lo * m + n;
    i64 q = static_cast<i64>(FloorDiv(start, den));
    i64 rem = static_cast<i64>(start - i128(q) * den);
    for (i64 i = lo; i <= hi; ++i) {
        const i64 a = a1 + sa * i;
        const i64 b = b1 + sb * q;
        if (xMajor) Plot(dc, a, b, raw); else Plot(dc, b, a, raw);
        rem += 2 * m;
        if (rem >= den) {
            rem -= den;
            ++q;
        }
    }
}

// Cuts the segment A-B to the box (Liang-Barsky); false when none of it is inside.
bool ClipSegment(double& ax, double& ay, double& bx, double& by, double left, double top, double right,
                 double bottom)
{
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = bx - ax;
    const double dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - left, right - ax, ay - top, bottom - ay};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0) {
            if (q[k] < 0.0) return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0.0) t0 = std::max(t0, t); else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const double x0 = ax + t0 * dx, y0 = ay + t0 * dy;
    const double x1 = ax + t1 * dx, y1 = ay + t1 * dy;
    ax = x0;
    ay = y0;
    bx = x1;
    by = y1;
    return true;
}

// The open interval of x where (x, y) lies nearer than r to the segment
// A-B: the union of the two end discs and the band between them (the shape
// is convex, so the union is one interval). False when the row misses it.
bool CapsuleRow(double y, double ax, double ay, double bx, double by, double r, double* lo, double* hi)
{
    double from = std::numeric_limits<double>::infinity();
    double to = -from;
    auto add = [&](double l, double h) {
        if (l < h) {
            from = std::min(from, l);
            to = std::max(to, h);
        }
    };
    for (const auto& [px, py] : {std::pair{ax, ay}, std::pair{bx, by}}) {
        const double e = y - py;
        const double s = r * r - e * e;
        if (s > 0.0) add(px - std::sqrt(s), px + std::sqrt(s));
    }
    const double dx = bx - ax;
    const double dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    if (length2 > 0.0) {
        const double length = std::sqrt(length2);
        const double ey = y - ay;
        double l = -std::numeric_limits<double>::infinity();
        double h = -l;
        // Along the segment: 0 < (x - ax) dx + ey dy < length2.
        if (dx != 0.0) {
            double t0 = ax - ey * dy / dx;
            double t1 = ax + (length2 - ey * dy) / dx;
            if (t0 > t1) std::swap(t0, t1);
            l = std::max(l, t0);
            h = std::min(h, t1);
        } else if (!(ey * dy > 0.0 && ey * dy < length2)) {
            h = l;
        }
        // Across it: |(x - ax) dy - ey dx| < r length.
        if (dy != 0.0) {
            double c0 = ax + (ey * dx - r * length) / dy;
            double c1 = ax + (ey * dx + r * length) / dy;
            if (c0 > c1) std::swap(c0, c1);
            l = std::max(l, c0);
            h = std::min(h, c1);
        } else if (!(std::fabs(ey * dx) < r * length)) {
            h = l;
        }
        add(l, h);
    }
    if (!(from < to)) return false;
    *lo = from;
    *hi = to;
    return true;
}

// A pen wider than one pixel: every pixel whose centre is nearer than
// width / 2 to the segment. An even width has its path half a pixel right
// and down of the points, so it covers width pixels across, not width + 1.
// The path is cut to the pen's reach of the target (which leaves the
// target's pixels as they were); rows first..last are the target rows it
// may touch.
struct WidePath {
    double ax, ay, bx, by;
    double r;
    i64 first, last;

    // Pixels from..to of row y that the pen covers; false when none.
    bool Row(const PlatformDc& dc, i64 y, i64* from, i64* to) const
    {
        double lo = 0.0;
        double hi = 0.0;
        if (!CapsuleRow(static_cast<double>(y), ax, ay, bx, by, r, &lo, &hi)) return false;
        const double f = std::max(std::floor(lo) + 1.0, 0.0);
        const double t = std::min(std::ceil(hi) - 1.0, static_cast<double>(dc.width - 1));
        if (f > t) return false;
        *from = static_cast<i64>(f);
        *to = static_cast<i64>(t);
        return true;
    }
};

bool MakeWidePath(const PlatformDc& dc, i64 x1, i64 y1, i64 x2, i64 y2, int width, WidePath* path)
{
    const double r = width / 2.0;
    const double shift = width % 2 == 0 ? 0.5 : 0.0;
    double ax = static_cast<double>(x1) + shift;
    double ay = static_cast<double>(y1) + shift;
    double bx = static_cast<double>(x2) + shift;
    double by = static_cast<double>(y2) + shift;
    const double reach = r + 2.0;
    if (!ClipSegment(ax, ay, bx, by, -reach, -reach, dc.width + reach, dc.height + reach)) return false;
    const i64 first = std::max<i64>(0, static_cast<i64>(std::floor(std::min(ay, by) - r)) + 1);
    const i64 last = std::min<i64>(dc.height - 1, static_cast<i64>(std::ceil(std::max(ay, by) + r)) - 1);
    if (first > last) return false;
    *path = WidePath{ax, ay, bx, by, r, first, last};
    return true;
}

void WideLine(PlatformDc& dc, i64 x1, i64 y1, i64 x2, i64 y2, int width, std::uint32_t raw)
{
    WidePath path{};
    if (!MakeWidePath(dc, x1, y1, x2, y2, width, &path)) return;
    for (i64 y = path.first; y <= path.last; ++y) {
        i64 from = 0;
        i64 to = 0;
        if (path.Row(dc, y, &from, &to)) Span(dc, y, from, to, raw);
    }
}

// The closed path through the points with a wide pen. Every segment covers
// the same pixels as WideLine would, but the rows are swept once with the
// segments that reach each row, and each row's spans are merged before they
// are painted: a pixel under many segments is written once, not once per
// segment.
void WideOutline(PlatformDc& dc, const POINT* points, int count, int width, std::uint32_t raw)
{
    static thread_local std::vector<WidePath> paths;
    static thread_local std::vector<const WidePath*> active;
    static thread_local std::vector<std::pair<i64, i64>> spans;
    paths.clear();
    active.clear();
    for (int i = 0; i < count; ++i) {
        const POINT& a = points[i];
        const POINT& b = points[(i + 1) % count];
        WidePath path{};
        if (MakeWidePath(dc, a.x, a.y, b.x, b.y, width, &path)) paths.push_back(path);
    }
    if (paths.empty()) return;
    std::sort(paths.begin(), paths.end(), [](const WidePath& p, const WidePath& q) { return p.first < q.first; });
    std::size_t next = 0;
    // Every path's rows are target rows, so the sweep ends inside the target.
    for (i64 y = paths.front().first; next < paths.size() || !active.empty(); ++y) {
        while (next < paths.size() && paths[next].first == y) active.push_back(&paths[next++]);
        spans.clear();
        std::size_t kept = 0;
        for (const WidePath* path : active) {
            i64 from = 0;
            i64 to = 0;
            if (path->Row(dc, y, &from, &to)) spans.emplace_back(from, to);
            if (path->last > y) active[kept++] = path;
        }
        active.resize(kept);
        std::sort(spans.begin(), spans.end());
        for (std::size_t k = 0; k < spans.size();) {
            const i64 from = spans[k].first;
            i64 to = spans[k].second;
            for (++k; k < spans.size() && spans[k].first <= to + 1; ++k) to = std::max(to, spans[k].second);
            Span(dc, y, from, to, raw);
        }
    }
}

void PenLine(PlatformDc& dc, const PenStyle& pen, i64 x1, i64 y1, i64 x2, i64 y2)
{
    if (pen.width <= 1)
        ThinLine(dc, x1, y1, x2, y2, pen.raw);
    else
        WideLine(dc, x1, y1, x2, y2, pen.width, pen.raw);
}

// One edge of the polygon in the fill's row sweep. The edge (xa, ya)-(xb, yb),
// ya < yb, crosses the centre line y + 1/2 of rows ya..yb-1 at
// X = xa + (y + 1/2 - ya)(xb - xa) / (yb - ya); the row's crossing pixel is
// ceil(X - 1/2), the first pixel whose centre is at or right of X. With
// num = (2 (y - ya) + 1)(xb - xa) - (yb - ya) and den = 2 (yb - ya) that is
// xa + ceil(num / den). num grows by 2 (xb - xa) per row, so the sweep keeps
// xa + floor(num / den) and num mod den and steps them exactly in 64 bits;
// only the first row needs 128-bit products.
struct SweepEdge {
    i64 first;     // the first target row the edge crosses
    i64 last;      // the row after its last target row
    i64 x;         // xa + floor(num / den) at the current row
    i64 rem;       // num mod den: 0..den-1
    i64 den;
    i64 stepX;     // floor(2 (xb - xa) / den)
    i64 stepRem;   // 2 (xb - xa) mod den

    i64 Crossing() const { return x + (rem > 0 ? 1 : 0); }
    void Step()
    {
        rem += stepRem;
        const bool carry = rem >= den;
        rem -= carry ? den : 0;
        x += stepX + (carry ? 1 : 0);
    }
};

// The edge a-b as it enters the sweep, or false when it crosses no target
// row or lies wholly right of the target (its crossings would be there too,
// where they change no pixel).
bool MakeSweepEdge(const PlatformDc& dc, POINT a, POINT b, SweepEdge* edge)
{
    if (a.y == b.y) return false;
    if (a.y > b.y) std::swap(a, b);
    const i64 first = std::max<i64>(a.y, 0);
    const i64 last = std::min<i64>(b.y, dc.height);
    if (first >= last || std::min(a.x, b.x) >= dc.width) return false;
    const i64 dx = i64(b.x) - a.x;
    const i64 den = 2 * (i64(b.y) - a.y);
    const i128 num = i128(2 * (first - a.y) + 1) * dx - (i64(b.y) - a.y);
    const i128 q = FloorDiv(num, den);
    const i128 step = FloorDiv(i128(2) * dx, den);
    *edge = SweepEdge{first,
                      last,
                      a.x + static_cast<i64>(q),
                      static_cast<i64>(num - q * den),
                      den,
                      static_cast<i64>(step),
                      static_cast<i64>(2 * dx - step * den)};
    return true;
}

// The alternate (even-odd) fill of the closed polygon, swept row by row with
// the edges that cross each row: pixel p of a row is inside when an odd
// number of the row's crossings are at or left of p. The edges are sorted
// once by their first row; each row costs its crossings, sorted (or, when
// there are many, counted per pixel), plus the pixels filled.
void FillPolygon(PlatformDc& dc, const FillStyle& fill, const POINT* points, int count)
{
    static thread_local std::vector<SweepEdge> edges;
    static thread_local std::vector<SweepEdge> active;
    static thread_local std::vector<i64> crossings;
    static thread_local std::vector<std::uint8_t> toggles;
    edges.clear();
    active.clear();
    for (int i = 0; i < count; ++i) {
        SweepEdge edge{};
        if (MakeSweepEdge(dc, points[i], points[(i + 1) % count], &edge)) edges.push_back(edge);
    }
    if (edges.empty()) return;
    std::sort(edges.begin(), edges.end(), [](const SweepEdge& p, const SweepEdge& q) { return p.first < q.first; });
    const i64 width = dc.width;
    std::size_t next = 0;
    for (i64 y = edges.front().first; next < edges.size() || !active.empty(); ++y) {
        while (next < edges.size() && edges[next].first == y) active.push_back(edges[next++]);
        // Crossings left of the target all count at pixel 0, and those at or
        // right of its right edge all at pixel width, where they open or
        // close spans only beyond the target. (Edges wholly right of the
        // target were left out: their crossings would all be at width.)
        crossings.resize(active.size());
        std::size_t kept = 0;
        for (std::size_t k = 0; k < active.size(); ++k) {
            SweepEdge edge = active[k];
            crossings[k] = std::clamp<i64>(edge.Crossing(), 0, width);
            edge.Step();
            active[kept] = edge;
            kept += edge.last > y + 1 ? 1 : 0;
        }
        active.resize(kept);
        // Few crossings are sorted and paired; many are counted per pixel
        // (both give the same spans).
        if (crossings.size() * 8 < static_cast<std::size_t>(width)) {
            std::sort(crossings.begin(), crossings.end());
            if (crossings.size() % 2 != 0) crossings.push_back(width);  // one of those left out
            for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
                FillSpan(dc, fill, y, crossings[k], crossings[k + 1] - 1);
        } else {
            toggles.assign(static_cast<std::size_t>(width) + 1, 0);
            for (const i64 x : crossings) toggles[static_cast<std::size_t>(x)] ^= 1;
            bool inside = false;
            i64 from = 0;
            for (i64 x = 0; x < width; ++x) {
                if (!toggles[static_cast<std::size_t>(x)]) continue;
                inside = !inside;
                if (inside) from = x; else FillSpan(dc, fill, y, from, x - 1);
            }
            if (inside) FillSpan(dc, fill, y, from, width - 1);
        }
    }
}

struct Point2 {
    double x;
    double y;
};

Point2 Mid(Point2 a, Point2 b) { return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0}; }

// Flattens cubic curves into pen lines between rounded points, dropping the
// pieces whose control points (which enclose the curve) lie beyond the pen's
// reach of the target.
class Flattener {
public:
    Flattener(PlatformDc& dc, const PenStyle& pen, POINT start) : dc_(dc), pen_(pen), x_(start.x), y_(start.y)
    {
        reach_ = pen.width / 2.0 + 2.0;
    }

    void Curve(Point2 p0, Point2 p1, Point2 p2, Point2 p3, int depth)
    {
        const double left = std::min({p0.x, p1.x, p2.x, p3.x});
        const double right = std::max({p0.x, p1.x, p2.x, p3.x});
        const double top = std::min({p0.y, p1.y, p2.y, p3.y});
        const double bottom = std::max({p0.y, p1.y, p2.y, p3.y});
        if (right < -reach_ || bottom < -reach_ || left > dc_.width + reach_ || top > dc_.height + reach_) {
            MoveTo(p3);
            return;
        }
        if (depth >= kMaxDepth || Flat(p0, p1, p2, p3)) {
            LineTo(p3);
            return;
        }
        const Point2 a = Mid(p0, p1), b = Mid(p1, p2), c = Mid(p2, p3);
        const Point2 ab = Mid(a, b), bc = Mid(b, c);
        const Point2 middle = Mid(ab, bc);
        Curve(p0, a, ab, middle, depth + 1);
        Curve(middle, bc, c, p3, depth + 1);
    }

private:
    // Deep enough to bring a curve across the whole 32-bit range down to
    // pixel size; the flatness test ends it far earlier on visible pieces.
    static constexpr int kMaxDepth = 40;

    // The curve is within a quarter pixel of its chord (the control points'
    // deviation from the chord's thirds, squared and summed per axis).
    static bool Flat(Point2 p0, Point2 p1, Point2 p2, Point2 p3)
    {
        const double ux = 3.0 * p1.x - 2.0 * p0.x - p3.x;
        const double uy = 3.0 * p1.y - 2.0 * p0.y - p3.y;
        const double vx = 3.0 * p2.x - p0.x - 2.0 * p3.x;
        const double vy = 3.0 * p2.y - p0.y - 2.0 * p3.y;
        return std::max(ux * ux, vx * vx) + std::max(uy * uy, vy * vy) <= 1.0;
    }

    // Nearest pixel, halves rounded up (the same way wherever the curve lies).
    static i64 Round(double v) { return static_cast<i64>(std::floor(v + 0.5)); }

    void MoveTo(Point2 p)
    {
        x_ = Round(p.x);
        y_ = Round(p.y);
    }

    void LineTo(Point2 p)
    {
        const i64 x = Round(p.x);
        const i64 y = Round(p.y);
        PenLine(dc_, pen_, x_, y_, x, y);
        x_ = x;
        y_ = y;
    }

    PlatformDc& dc_;
    PenStyle pen_;
    double reach_ = 0.0;
    i64 x_;
    i64 y_;
};

Point2 ToPoint2(const POINT& p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

}  // namespace

BOOL MoveToEx(HDC handle, int x, int y, POINT* previous)
{
    PlatformDc* dc = AsDc(handle);
    if (!dc) return FALSE;
    if (previous) *previous = dc->position;
    dc->position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC handle, int x, int y)
{
    PlatformDc* dc = Drawable(handle);
    if (!dc) return FALSE;
    PenLine(*dc, PenOf(*dc), dc->position.x, dc->position.y, x, y);
    dc->position = POINT{x, y};
    return TRUE;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom)
{
    PlatformDc* dc = Drawable(handle);
    if (!dc) return FALSE;
    i64 l = left, t = top, r = right, b = bottom;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    if (l == r || t == b) return TRUE;
    const FillStyle fill = FillOf(*dc);
    if (fill.any) {
        for (i64 y = std::max<i64>(t, 0); y < std::min<i64>(b, dc->height); ++y) FillSpan(*dc, fill, y, l, r - 1);
    }
    const PenStyle pen = PenOf(*dc);
    const i64 xs[4] = {l, r - 1, r - 1, l};
    const i64 ys[4] = {t, t, b - 1, b - 1};
    for (int k = 0; k < 4; ++k) PenLine(*dc, pen, xs[k], ys[k], xs[(k + 1) % 4], ys[(k + 1) % 4]);
    return TRUE;
}

BOOL Polygon(HDC handle, const POINT* points, int count)
{
    PlatformDc* dc = Drawable(handle);
    if (!dc || !points || count < 2) return FALSE;
    const FillStyle fill = FillOf(*dc);
    if (fill.any) FillPolygon(*dc, fill, points, count);
    const PenStyle pen = PenOf(*dc);
    if (pen.width > 1) {
        WideOutline(*dc, points, count, pen.width, pen.raw);
        return TRUE;
    }
    for (int i = 0; i < count; ++i) {
        const POINT& a = points[i];
        const POINT& b = points[(i + 1) % count];
        ThinLine(*dc, a.x, a.y, b.x, b.y, pen.raw);
    }
    return TRUE;
}

BOOL PolyBezier(HDC handle, const POINT* points, DWORD count)
{
    PlatformDc* dc = Drawable(handle);
    if (!dc || !points || count < 4 || (count - 1) % 3 != 0) return FALSE;
    Flattener flattener(*dc, PenOf(*dc), points[0]);
    for (DWORD k = 0; k + 3 < count; k += 3)
        flattener.Curve(ToPoint2(points[k]), ToPoint2(points[k + 1]), ToPoint2(points[k + 2]), ToPoint2(points[k + 3]),
                        0);
    return TRUE;
}

BOOL InvertRect(HDC handle, const RECT* rect)
{
    PlatformDc* dc = Drawable(handle);
    if (!dc || !rect) return FALSE;
    const std::uint32_t mask = dc->layout.bitsPerPixel == 8
                                   ? 0xFFu
                                   : (dc->layout.redMask | dc->layout.greenMask | dc->layout.blueMask);
    const i64 x0 = std::max<i64>(rect->left, 0);
    const i64 x1 = std::min<i64>(rect->right, dc->width);
    const i64 y0 = std::max<i64>(rect->top, 0);
    const i64 y1 = std::min<i64>(rect->bottom, dc->height);
    const int bytes = BytesPerPixel(dc->layout);
    for (i64 y = y0; y < y1; ++y) {
        std::uint8_t* row = RowOf(*dc, y);
        for (i64 x = x0; x < x1; ++x)
            WriteRaw(row, static_cast<int>(x), bytes, ReadRaw(row, static_cast<int>(x), bytes) ^ mask);
    }
    return TRUE;
}
