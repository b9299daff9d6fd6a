// draw/effects/warp.cpp - the ripple and the warp pair: MakeWarpMap
// precomputes a texture coordinate for every map position (u from the angle
// about a centre, v a perspective depth), PutWarp draws a texture through it
// with scroll offsets, and PutRipple draws the source as a wavy height field.
//
// All trigonometry, roots and divisions of the warp live in the one-off map
// build; drawing is two additions, two wraps and one copy per pixel. The
// plain PutWarp wraps with remainders; the fast one, valid because every map
// entry is already inside the texture, reduces the offsets once and wraps
// with one comparison.
//
// LIMITATIONS: 16-bit back buffers only; one map, engine-wide, not reentrant.
// DEPENDENCIES: draw/effects/blend_frame.h, draw/effects/warp_internal.h.

#include "draw/draw.h"
#include "draw/effects/blend_frame.h"
#include "draw/effects/warp_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

namespace ovDraw::warp {

WarpEntry WarpMap[MAP_ENTRIES] = {};
int WarpTextureWidth = 0;
int WarpTextureHeight = 0;
int WarpMapWidth = 0;
int WarpMapHeight = 0;

}  // namespace ovDraw::warp

namespace ovDraw {

namespace {

// v wrapped into 0..n - 1 (n > 0), whatever its sign.
std::int64_t Wrap(std::int64_t v, std::int64_t n) { return ((v % n) + n) % n; }

// The distance of (dx, dy) from the centre by metric (unknown metrics: 0).
float Distance(int metric, double dx, double dy, int centreX)
{
    const double ax = std::fabs(dx), ay = std::fabs(dy);
    switch (metric) {
    case 1: return static_cast<float>(std::max(ax, ay));
    case 2: return static_cast<float>((ax + ay) / 2.0);
    case 3: return static_cast<float>(std::min(ax, ay));
    case 4: return static_cast<float>(ax);
    case 5: return static_cast<float>(ay);
    case 6: return static_cast<float>(centreX);
    default: return static_cast<float>(std::sqrt(dx * dx + dy * dy));
    }
}

// The depth factor by depthMode (unknown modes: 0), never negative.
float Depth(int depthMode, double b, double dx, double dy)
{
    const double ax = std::fabs(dx), ay = std::fabs(dy);
    double z;
    switch (depthMode) {
    case 1: z = b / ((ay + 1.0) / 10.0); break;
    case 2: z = b / ((ax + 1.0) / 10.0); break;
    case 3: z = b / std::max(ax, ay); break;
    case 4: z = b / ((ax + ay) / 2.0); break;
    case 5: z = b / std::min(ax, ay); break;
    default: z = b / 32.0; break;
    }
    const float f = static_cast<float>(z);
    return f < 0.0f ? -f : f;
}

}  // namespace

void MakeWarpMap(int textureWidth, int textureHeight, int mapWidth, int mapHeight, int centreX, int centreY, int fov,
                 int motion, int metric, int depthMode)
{
    using namespace warp;
    // Sizes the map and the wraps can hold, checked before anything is stored.
    if (textureWidth < 1 || textureWidth > 32767 || textureHeight < 1 || textureHeight > 32767) return;
    if (mapWidth < 1 || mapHeight < 1) return;
    if (static_cast<std::int64_t>(mapWidth) * mapHeight > MAP_ENTRIES) return;
    WarpTextureWidth = textureWidth;
    WarpTextureHeight = textureHeight;
    WarpMapWidth = mapWidth;
    WarpMapHeight = mapHeight;

    if (centreX == -1) centreX = mapWidth / 2;
    if (centreY == -1) centreY = mapHeight / 2;
    if (fov == -1) fov = 8;
    if (fov < 2) fov = 2;
    if (motion == 1) centreY = mapHeight;
    if (motion == 3) centreX = mapWidth;
    if (motion == 4) centreX = 0;
    const double pi = std::numbers::pi;
    const double b = textureHeight / (2.0 * std::tan(pi / fov / 2.0));

    for (int i = 0; i < mapHeight; ++i) {
        if (motion == 1) --centreY;
        if (motion == 2) centreX = mapWidth;
        if (motion == 3 && centreX > 0) --centreX;
        if (motion == 4 && centreX < mapWidth) ++centreX;
        for (int j = 0; j < mapWidth; ++j) {
            if (motion == 2) --centreX;
            const double dx = static_cast<double>(j) - centreX, dy = static_cast<double>(i) - centreY;
            const float d = Distance(metric, dx, dy, centreX);
            const float z = Depth(depthMode, b, dx, dy);
            const double angle = std::atan2(dy, dx) * textureWidth / (2.0 * pi);
            const std::int64_t u = static_cast<std::int64_t>(angle);  // |angle| < textureWidth
            const double cx = centreX, cy = centreY;
            const double depth = std::trunc(static_cast<double>(z) * (std::sqrt(cx * cx + cy * cy) - d) / d);
            std::int64_t v = 0;
            if (depth > -9223372036854775808.0 && depth < 9223372036854775808.0) {
                v = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(depth)));
            }
            WarpEntry& e = WarpMap[static_cast<std::size_t>(i) * mapWidth + j];
            e.u = static_cast<std::int16_t>(Wrap(u, textureWidth));
            e.v = static_cast<std::int16_t>(Wrap(v, textureHeight));
        }
    }
}

int PutWarp(int x, int y, int uOffset, int vOffset, int object)
{
    using namespace warp;
    if (BackBuffer == nullptr) return 0;
    if (!detail::EffectTablesReady) return 1;
    const int tw = WarpTextureWidth, th = WarpTextureHeight;
    if (tw < 1 || th < 1) return 1;  // no map built yet
    detail::BlendFrame frame(object);
    if (!frame.Locked()) return frame.Result();
    const detail::BlendPlace& at = frame.Place();
    const std::ptrdiff_t dstPitch = frame.Area().dstPitch, srcPitch = frame.Area().srcPitch;
    // The map rows and columns that land on the back buffer.
    const std::int64_t j0 = std::max<std::int64_t>(0, -static_cast<std::int64_t>(x));
    const std::int64_t j1 = std::min<std::int64_t>(WarpMapWidth, static_cast<std::int64_t>(at.dstWidth) - x);
    const std::int64_t i0 = std::max<std::int64_t>(0, -static_cast<std::int64_t>(y));
    const std::int64_t i1 = std::min<std::int64_t>(WarpMapHeight, static_cast<std::int64_t>(at.dstHeight) - y);
    const bool fast = UseFast();
    const std::int64_t uo = Wrap(uOffset, tw), vo = Wrap(vOffset, th);
    if (fast && tw <= at.srcWidth && th <= at.srcHeight) {
        WarpRowsFast(at.dstBase, dstPitch, at.srcBase, srcPitch, x, y, i0, i1, j0, j1, static_cast<int>(uo),
                     static_cast<int>(vo));
        return 1;
    }
    for (std::int64_t i = i0; i < i1; ++i) {
        const WarpEntry* row = WarpMap + i * WarpMapWidth;
        std::uint16_t* d = at.dstBase + (y + i) * dstPitch + x;
        for (std::int64_t j = j0; j < j1; ++j) {
            std::int64_t tu, tv;
            if (fast) {
                tu = row[j].u + uo;
                tv = row[j].v + vo;
                if (tu >= tw) tu -= tw;
                if (tv >= th) tv -= th;
            } else {
                tu = Wrap(static_cast<std::int64_t>(row[j].u) + uOffset, tw);
                tv = Wrap(static_cast<std::int64_t>(row[j].v) + vOffset, th);
            }
            if (tu >= at.srcWidth || tv >= at.srcHeight) continue;  // texture larger than the object
            d[j] = at.srcBase[tv * srcPitch + tu];
        }
    }
    return 1;
}

int PutRipple(int x, int y, int amplitude, int frequency, int step, float scale, float shear, int object, int left,
              int top, int right, int bottom)
{
    if (step <= 0) return 1;  // the walk would not advance
    // The corner after the clip rectangle moved it (the frame moves it the same way).
    const std::int64_t clippedLeft = left + std::max<std::int64_t>(0, static_cast<std::int64_t>(Clip.left) - x);
    const std::int64_t clippedTop = top + std::max<std::int64_t>(0, static_cast<std::int64_t>(Clip.top) - y);
    const double spanX = static_cast<double>(right - clippedLeft), spanY = static_cast<double>(bottom - clippedTop);
    detail::BlendFrame frame(x, y, object, left, top, right, bottom);
    if (!frame.Visible()) return frame.Result();
    const detail::BlendArea& a = frame.Area();
    const detail::BlendPlace& at = frame.Place();
    const std::int64_t clipLeft = std::max<std::int64_t>(Clip.left, 0), clipTop = std::max<std::int64_t>(Clip.top, 0);
    const std::int64_t clipRight = std::min<std::int64_t>(Clip.right, at.dstWidth);
    const std::int64_t clipBottom = std::min<std::int64_t>(Clip.bottom, at.dstHeight);
    if (warp::UseFast()) {
        warp::RippleFast(a, at, clipLeft, clipTop, clipRight, clipBottom, amplitude, frequency, step, scale, shear, spanX,
                   spanY);
        return frame.Result();
    }
    for (std::int64_t j = 0; j < a.height; j += step) {
        const float v = static_cast<float>(2.0 / spanY * static_cast<double>(j) - 1.0);
        for (std::int64_t i = 0; i < a.width; i += step) {
            const float u = static_cast<float>(2.0 / spanX * static_cast<double>(i) - 1.0);
            const double uu = static_cast<double>(u) * u, vv = static_cast<double>(v) * v;
            const double e = std::exp(vv - uu);
            const double c = std::cos(std::sqrt(uu + vv) * frequency);
            const float h = static_cast<float>((c * e + 1.0) * amplitude / 2.0 + static_cast<double>(j));
            const double dx = std::trunc((static_cast<double>(i) + static_cast<double>(j) * shear) * scale);
            const double dy = std::trunc(static_cast<double>(h) * scale);
            // Not a number, or beyond int: no point.
            if (!(dx >= -2147483648.0 && dx <= 2147483647.0 && dy >= -2147483648.0 && dy <= 2147483647.0)) continue;
            const std::int64_t px = at.dstX + static_cast<std::int64_t>(dx);
            const std::int64_t py = at.dstY + static_cast<std::int64_t>(dy);
            if (px < clipLeft || px >= clipRight || py < clipTop || py >= clipBottom) continue;
            at.dstBase[py * a.dstPitch + px] = a.src[j * a.srcPitch + i];
        }
    }
    return frame.Result();
}

}  // namespace ovDraw
