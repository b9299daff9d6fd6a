// The rotating operations, the ripple and the warp pair on a 180 x 360
// display at 5-6-5 and 5-5-5: turns at 0 and 90 degrees and beyond 359, the
// mirrored tiling, zoom truncation, the plane against the tiled zoom, zooms
// that reach 0, clipping, the ripple copy, the warp map's centre, wraps and
// size limits, and the fast walks against the plain ones. Models written
// from the rules (the rectangle frame's accumulators, the ripple's height
// field, the warp map's metrics and depths) check every pixel and entry, in
// the build that forces the plain walks too; the lock rules of every
// operation; the plane's zoom catch-up over up to 2^32 rows.

#include "tests/draw/blend_fixture.h"
#include "tests/draw/lock_rules.h"

#include "draw/effects/warp_internal.h"
#include "draw/objects.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using ovtest::BlendFixture;
namespace hl = ovPlatform::headless;
namespace warp = ovDraw::warp;

constexpr std::uint16_t kMark = 0x1111;

// Never 0, below 0x8000 (so 5-5-5 has no stray top bit).
std::uint16_t Cell(int x, int y) { return static_cast<std::uint16_t>(0x0400 + (y << 5) + x + 1); }

class WarpTest : public BlendFixture {
protected:
    void TearDown() override
    {
        warp::UseReference(false);
        BlendFixture::TearDown();
    }
    std::uint16_t P5(int r, int g, int b) const
    {
        return static_cast<std::uint16_t>((r << L().redShift5) | (g << L().greenShift5) | b);
    }
    static int Changed(const hl::Image& shot)
    {
        int n = 0;
        for (std::uint32_t p : shot.pixels) n += p != kMark;
        return n;
    }
};

TEST_P(WarpTest, RotateAtZeroCopiesAndAtNinetyTurnsCounterClockwise)
{
    const int object = MakeObject(16, 16, [](int x, int y) { return x == 5 && y == 6 ? 0 : Cell(x, y); });
    PaintBack(kMark);
    ASSERT_EQ(ovDraw::Rotate(20, 30, 36, 46, 0, object, 0, 0, 16, 16), 1);
    auto shot = Shot();
    EXPECT_EQ(Changed(shot), 255);
    EXPECT_EQ(shot.At(20, 30), Cell(0, 0));
    EXPECT_EQ(shot.At(35, 45), Cell(15, 15));
    EXPECT_EQ(shot.At(25, 36), kMark);  // the transparent pixel
    // A source 20 narrower is drawn 10 in from the left.
    const int narrow = MakeObject(20, 16, Cell);
    PaintBack(kMark);
    ovDraw::Rotate(20, 30, 60, 46, 0, narrow, 0, 0, 20, 16);
    shot = Shot();
    EXPECT_EQ(Changed(shot), 20 * 16);
    EXPECT_EQ(shot.At(30, 30), Cell(0, 0));
    EXPECT_EQ(shot.At(49, 45), Cell(19, 15));
    EXPECT_EQ(shot.At(29, 30), kMark);
    EXPECT_EQ(shot.At(50, 30), kMark);
    // 90 degrees (and the same angle written as 450 or -270): rectangle point
    // (p, q) shows source (16 - q, p), so a point d below the centre lands d
    // right of it; row 0 maps past the source and stays.
    for (int angle : {90, 450, -270}) {
        PaintBack(kMark);
        ovDraw::Rotate(20, 30, 36, 46, angle, object, 0, 0, 16, 16);
        shot = Shot();
        EXPECT_EQ(shot.At(20 + 8 + 3, 30 + 8), Cell(8, 8 + 3)) << angle;
        for (int q = 0; q < 16; ++q) {
            for (int p = 0; p < 16; ++p) {
                const bool none = q == 0 || (16 - q == 5 && p == 6);
                ASSERT_EQ(shot.At(20 + p, 30 + q), none ? kMark : Cell(16 - q, p)) << angle << " " << p << "," << q;
            }
        }
    }
}

TEST_P(WarpTest, RotateTileMirrorsAboutTheZeroPoint)
{
    const int object = MakeObject(8, 8, Cell);
    PaintBack(kMark);
    ASSERT_EQ(ovDraw::RotateTile(10, 10, 42, 18, 0, object, 0, 0, 8, 8), 1);
    const auto shot = Shot();
    for (int p = 0; p < 32; ++p) EXPECT_EQ(shot.At(10 + p, 12), Cell(std::abs(p - 12) % 8, 2)) << p;
    // An empty source tiles nothing: 1 without drawing.
    PaintBack(kMark);
    EXPECT_EQ(ovDraw::RotateTile(10, 10, 42, 18, 0, object, 3, 0, 3, 8), 1);
    EXPECT_EQ(ovDraw::RotateZoomTile(10, 10, 42, 18, 0, 1.0f, object, 0, 4, 8, 4), 1);
    EXPECT_EQ(ovDraw::RotatePlane(10, 10, 42, 18, 0, 1, 0, 1, 0, 1, 1, 1, object, 0, 0, 0, 8), 1);
    EXPECT_EQ(Changed(Shot()), 0);
}

TEST_P(WarpTest, RotateZoomTruncatesTowardZero)
{
    const int object = MakeObject(16, 16, Cell);
    PaintBack(kMark);
    ASSERT_EQ(ovDraw::RotateZoom(0, 0, 64, 64, 0, 2.0f, object, 0, 0, 16, 16), 1);
    const auto shot = Shot();
    const struct {
        int column, source;  // -1: nothing
    } cases[] = {{22, -1}, {23, 0}, {24, 0}, {25, 0}, {26, 1}, {27, 1}, {28, 2}, {54, 15}, {55, 15}, {56, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(shot.At(c.column, 40), c.source < 0 ? kMark : Cell(c.source, 8)) << c.column;
        EXPECT_EQ(shot.At(40, c.column), c.source < 0 ? kMark : Cell(8, c.source)) << c.column;
    }
}

TEST_P(WarpTest, ZoomsAtZeroGiveNoPoint)
{
    const int object = MakeObject(16, 16, Cell);
    // 0 / 0 and X / 0 are no point; with 1e-30 only X = Y = 0 (rectangle
    // point 24, 24) gives a quotient inside int.
    for (float zoom : {0.0f, -0.0f, 1e-30f}) {
        for (int tiled : {0, 1}) {
            PaintBack(kMark);
            EXPECT_EQ(tiled ? ovDraw::RotateZoomTile(0, 0, 64, 64, 0, zoom, object, 0, 0, 16, 16)
                            : ovDraw::RotateZoom(0, 0, 64, 64, 0, zoom, object, 0, 0, 16, 16),
                      1);
            const auto shot = Shot();
            EXPECT_EQ(Changed(shot), zoom == 0.0f ? 0 : 1) << zoom << " tiled " << tiled;
            if (zoom != 0.0f) {
                EXPECT_EQ(shot.At(24, 24), Cell(0, 0));
            }
        }
    }
    // The plane's 0.5 - 4 x 0.125 reaches exactly 0 on row 4: nothing there.
    PaintBack(kMark);
    ovDraw::RotatePlane(0, 0, 32, 8, 0, 0.5f, -0.125f, 0.5f, -0.125f, 1, 1, 1, object, 0, 0, 16, 16);
    const auto shot = Shot();
    for (int p = 0; p < 32; ++p) EXPECT_EQ(shot.At(p, 4), kMark) << p;
    EXPECT_NE(shot.At(10, 3), kMark);
    EXPECT_NE(shot.At(10, 5), kMark);
}

TEST_P(WarpTest, PlaneWithoutStepsIsTheTiledZoomInFiveBits)
{
    const int object = MakeObject(13, 11, [](int x, int y) { return (x + y) % 5 == 0 ? 0 : Cell(x, y) * 7 % 0x8000; });
    PaintBack(kMark);
    ovDraw::RotateZoomTile(5, 7, 105, 87, 30, 1.5f, object, 0, 0, 13, 11);
    const auto tiled = Shot();
    PaintBack(kMark);
    ASSERT_EQ(ovDraw::RotatePlane(5, 7, 105, 87, 30, 1.5f, 0, 1.5f, 0, 1, 1, 1, object, 0, 0, 13, 11), 1);
    const auto plane = Shot();
    const std::uint32_t lowGreen = L().depth == 16 ? 0x20 : 0;  // below 5-bit precision
    int drawn = 0;
    for (std::size_t i = 0; i < tiled.pixels.size(); ++i) {
        const std::uint32_t want = tiled.pixels[i] == kMark ? kMark : tiled.pixels[i] & ~lowGreen;
        ASSERT_EQ(plane.pixels[i], want) << i;
        drawn += want != kMark;
    }
    EXPECT_GT(drawn, 4000);
    // Tints beyond 1.0 stay inside their channel, and a tint of 0 draws black.
    const int red = MakeObject(1, 1, [&](int, int) { return P5(5, 3, 0); });
    PaintBack(kMark);
    ovDraw::RotatePlane(0, 0, 2, 2, 0, 1, 0, 1, 0, 10.0f, 0.0f, 1.0f, red, 0, 0, 1, 1);
    EXPECT_EQ(Shot().At(1, 1), P5(31, 0, 0));
}

TEST_P(WarpTest, ClippedRectangleKeepsItsLookUps)
{
    const int object = MakeObject(30, 20, Cell);
    using Call = std::function<void()>;
    const Call calls[] = {
        [&] { ovDraw::Rotate(-7, 90, 53, 150, 33, object, 0, 0, 30, 20); },
        [&] { ovDraw::RotateTile(-7, 90, 53, 150, 211, object, 2, 1, 29, 20); },
        [&] { ovDraw::RotateZoom(-7, 90, 53, 150, 300, 0.7f, object, 0, 0, 30, 20); },
        [&] { ovDraw::RotatePlane(-7, 90, 53, 150, 75, 0.6f, 0.01f, 0.8f, -0.02f, 0.5f, 1.0f, 2.0f, object, 0, 0, 30, 20); },
    };
    for (const Call& call : calls) {
        ovDraw::SetClip(0, 0, 180, 360);
        PaintBack(kMark);
        call();
        const auto whole = Shot();
        ovDraw::SetClip(10, 100, 40, 200);
        PaintBack(kMark);
        call();
        const auto part = Shot();
        for (int y = 0; y < 360; ++y)
            for (int x = 0; x < 180; ++x) {
                const bool inside = x >= 10 && x < 40 && y >= 100 && y < 200;
                ASSERT_EQ(part.At(x, y), inside ? whole.At(x, y) : kMark) << x << "," << y;
            }
    }
}

TEST_P(WarpTest, FastWalksMatchThePlainOnes)
{
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> any(0, 0xFFFF), coin(0, 4), pos(-60, 200), size(1, 120), angle(-400, 800);
    std::uniform_real_distribution<float> zoom(-3.0f, 3.0f);
    const int object = MakeObject(40, 30, [&](int, int) { return coin(rng) == 0 ? 0 : any(rng); });
    for (int i = 0; i < 60; ++i) {
        const int left = pos(rng), top = pos(rng), w = size(rng), h = size(rng), a = angle(rng), kind = i % 5;
        const float z = zoom(rng), step = zoom(rng) / 50;
        const int sl = coin(rng), st = coin(rng), sr = 40 - coin(rng), sb = 30 - coin(rng);
        auto run = [&] {
            switch (kind) {
            case 0: ovDraw::Rotate(left, top, left + w, top + h, a, object, sl, st, sr, sb); break;
            case 1: ovDraw::RotateTile(left, top, left + w, top + h, a, object, sl, st, sr, sb); break;
            case 2: ovDraw::RotateZoom(left, top, left + w, top + h, a, z, object, sl, st, sr, sb); break;
            case 3: ovDraw::RotateZoomTile(left, top, left + w, top + h, a, z, object, sl, st, sr, sb); break;
            default:
                ovDraw::RotatePlane(left, top, left + w, top + h, a, z, step, z, -step, 0.7f, 1.3f, 1.0f, object, sl,
                                    st, sr, sb);
            }
        };
        PaintBack(kMark);
        warp::UseReference(true);
        run();
        const auto want = Shot();
        warp::UseReference(false);
        PaintBack(kMark);
        run();
        ASSERT_EQ(Shot().pixels, want.pixels) << "case " << i << " kind " << kind;
    }
}

TEST_P(WarpTest, RippleCopiesWhenFlatAndStopsOnABadStep)
{
    const int object = MakeObject(20, 12, [](int x, int y) { return x == 3 ? 0 : Cell(x, y); });
    PaintBack(kMark);
    ASSERT_EQ(ovDraw::PutRipple(30, 40, 0, 5, 1, 1.0f, 0.0f, object, 0, 0, 20, 12), 1);
    const auto flat = Shot();
    auto shot = flat;
    EXPECT_EQ(Changed(shot), 20 * 12);
    EXPECT_EQ(shot.At(33, 41), 0u);  // black is drawn too
    EXPECT_EQ(shot.At(49, 51), Cell(19, 11));
    // Step 2: every second column and row only.
    PaintBack(kMark);
    ovDraw::PutRipple(30, 40, 0, 5, 2, 1.0f, 0.0f, object, 0, 0, 20, 12);
    shot = Shot();
    EXPECT_EQ(Changed(shot), 10 * 6);
    EXPECT_EQ(shot.At(31, 40), kMark);
    // A ripple does move pixels: amplitude 6 lifts the rows by up to 6.
    PaintBack(kMark);
    ovDraw::PutRipple(30, 40, 6, 3, 1, 1.0f, 0.0f, object, 0, 0, 20, 12);
    EXPECT_NE(Shot().pixels, flat.pixels);
    // A step of 0 or less would never advance.
    PaintBack(kMark);
    EXPECT_EQ(ovDraw::PutRipple(30, 40, 0, 5, 0, 1.0f, 0.0f, object, 0, 0, 20, 12), 1);
    EXPECT_EQ(ovDraw::PutRipple(30, 40, 0, 5, -3, 1.0f, 0.0f, object, 0, 0, 20, 12), 1);
    EXPECT_EQ(Changed(Shot()), 0);
}

TEST_P(WarpTest, WarpMapCentreWrapsAndLimits)
{
    ovDraw::MakeWarpMap(256, 256, 64, 48, -1, -1, -1, 0, 0, 0);
    ASSERT_EQ(warp::WarpMapWidth, 64);
    auto at = [](int i, int j) { return warp::WarpMap[i * warp::WarpMapWidth + j]; };
    EXPECT_EQ(at(24, 32).u, 0);  // the centre
    EXPECT_EQ(at(24, 32).v, 0);
    EXPECT_EQ(at(24, 40).u, 0);   // straight right: angle 0
    EXPECT_EQ(at(34, 32).u, 64);  // straight down: a quarter turn
    EXPECT_EQ(at(24, 20).u, 128); // left: half a turn
    EXPECT_EQ(at(14, 32).u, 192); // up: -64 wrapped
    // A centre in the corner makes every depth negative: all are wrapped into the texture.
    ovDraw::MakeWarpMap(100, 37, 64, 48, 0, 0, 4, 0, 0, 0);
    for (int k = 0; k < 64 * 48; ++k) {
        ASSERT_GE(warp::WarpMap[k].v, 0) << k;
        ASSERT_LT(warp::WarpMap[k].v, 37) << k;
        ASSERT_GE(warp::WarpMap[k].u, 0) << k;
        ASSERT_LT(warp::WarpMap[k].u, 100) << k;
    }
    // Depth by (|dy| + 1) / 10 in floating point: finite beside the centre row.
    ovDraw::MakeWarpMap(256, 256, 64, 48, -1, -1, -1, 0, 0, 1);
    EXPECT_NE(at(24, 40).v, 0);
    // Sizes the map cannot hold leave it and its sizes untouched.
    const warp::WarpEntry kept = at(24, 40);
    const struct {
        int tw, th, mw, mh;
    } refused[] = {{256, 256, 800, 600}, {256, 256, 0, 10}, {256, 256, 10, -1}, {0, 256, 64, 48},
                   {-5, 256, 64, 48},    {256, 40000, 64, 48}, {256, 256, 65536, 65536}};
    for (const auto& r : refused) {
        ovDraw::MakeWarpMap(r.tw, r.th, r.mw, r.mh, -1, -1, -1, 0, 0, 0);
        EXPECT_EQ(warp::WarpMapWidth, 64);
        EXPECT_EQ(warp::WarpMapHeight, 48);
        EXPECT_EQ(warp::WarpTextureWidth, 256);
        EXPECT_EQ(at(24, 40).v, kept.v);
    }
    ovDraw::MakeWarpMap(1, 1, 640, 480, -1, -1, -1, 0, 0, 0);  // the largest map
    EXPECT_EQ(warp::WarpMapWidth, 640);
}

TEST_P(WarpTest, PutWarpDrawsThroughTheMapWithWrappedOffsets)
{
    const int texture = MakeObject(256, 256, [](int x, int y) { return static_cast<std::uint16_t>(y * 256 + x); });
    warp::WarpTextureWidth = 0;
    warp::WarpTextureHeight = 0;
    PaintBack(kMark);
    EXPECT_EQ(ovDraw::PutWarp(0, 0, 0, 0, texture), 1);  // no map yet
    EXPECT_EQ(Changed(Shot()), 0);
    ovDraw::MakeWarpMap(256, 256, 64, 48, -1, -1, -1, 2, 0, 2);
    for (int offsets : {0, 1, -1000001}) {
        for (bool plain : {true, false}) {
            warp::UseReference(plain);
            PaintBack(kMark);
            ASSERT_EQ(ovDraw::PutWarp(140, 10, offsets, 3 * offsets, texture), 1);
            const auto shot = Shot();
            for (int i = 0; i < 48; ++i) {
                for (int j = 0; j < 64; ++j) {
                    const warp::WarpEntry e = warp::WarpMap[i * 64 + j];
                    const int tu = ((e.u + offsets) % 256 + 256) % 256;
                    const int tv = ((e.v + 3 * offsets) % 256 + 256) % 256;
                    if (140 + j < 180) {
                        ASSERT_EQ(shot.At(140 + j, 10 + i), static_cast<std::uint32_t>(tv * 256 + tu));
                    }
                }
                // Nothing spills past the back buffer's right edge into the next row.
                ASSERT_EQ(shot.At(0, 11 + i), kMark);
            }
        }
    }
}

// * * * Models written from the rules * * *

enum class Kind { Plain, Tile, Zoom, ZoomTile, Plane };

struct RotateArgs {
    Kind kind;
    int left, top, right, bottom, angle;
    float zoomX, stepX, zoomY, stepY;
    float tint[3];
    int srcLeft, srcTop, srcRight, srcBottom;
};

int RunRotation(const RotateArgs& a, int object)
{
    switch (a.kind) {
    case Kind::Plain:
        return ovDraw::Rotate(a.left, a.top, a.right, a.bottom, a.angle, object, a.srcLeft, a.srcTop, a.srcRight,
                              a.srcBottom);
    case Kind::Tile:
        return ovDraw::RotateTile(a.left, a.top, a.right, a.bottom, a.angle, object, a.srcLeft, a.srcTop, a.srcRight,
                                  a.srcBottom);
    case Kind::Zoom:
        return ovDraw::RotateZoom(a.left, a.top, a.right, a.bottom, a.angle, a.zoomX, object, a.srcLeft, a.srcTop,
                                  a.srcRight, a.srcBottom);
    case Kind::ZoomTile:
        return ovDraw::RotateZoomTile(a.left, a.top, a.right, a.bottom, a.angle, a.zoomX, object, a.srcLeft,
                                      a.srcTop, a.srcRight, a.srcBottom);
    case Kind::Plane:
        return ovDraw::RotatePlane(a.left, a.top, a.right, a.bottom, a.angle, a.zoomX, a.stepX, a.zoomY, a.stepY,
                                   a.tint[0], a.tint[1], a.tint[2], object, a.srcLeft, a.srcTop, a.srcRight,
                                   a.srcBottom);
    }
    return -1;
}

// 5-bit components of a pixel below 0x8000 on the layout.
struct Rgb5 {
    int r, g, b;
};
Rgb5 Components(std::uint16_t p, const ovtest::Layout16& l)
{
    if (l.depth == 16) return {p >> 11, ((p >> 5) & 63) >> 1, p & 31};
    return {(p >> 10) & 31, (p >> 5) & 31, p & 31};
}

// The rotating operations walked as the rule reads: the whole rectangle, with
// the row and column accumulators, on top of `image` (the back buffer before
// the call), inside the clip rectangle `clip`.
void ModelRotate(const RotateArgs& a, const std::function<std::uint16_t(int, int)>& object, const RECT& clip,
                 const ovtest::Layout16& l, std::vector<std::uint32_t>& image)
{
    const int W = a.right - a.left, H = a.bottom - a.top;
    const int sw = a.srcRight - a.srcLeft, sh = a.srcBottom - a.srcTop;
    int xEnd = W, yEnd = H;
    if (a.left + W > clip.right) xEnd = clip.right - a.left;
    if (a.top + H > clip.bottom) yEnd = clip.bottom - a.top;
    const int xStart = a.left < clip.left ? clip.left - a.left : 0;
    const int yStart = a.top < clip.top ? clip.top - a.top : 0;
    const std::int32_t S = ovDraw::SineTable[a.angle], C = ovDraw::SineTable[a.angle + 90];
    const int hw = W >> 1, hh = H >> 1, cx = (W - sw) >> 1, cy = (H - sh) >> 1;
    std::int32_t U0 = 360 * hw + hh * S - hw * C, V0 = 360 * hh - hw * S - hh * C;
    float zx = a.zoomX, zy = a.zoomY;
    auto scaled = [](std::int32_t v, float zoom, std::int64_t& out) {
        const double q = std::trunc(v / static_cast<double>(zoom));
        if (!(std::fabs(q) < 2147483648.0)) return false;
        out = static_cast<std::int64_t>(q);
        return true;
    };
    for (int q = 0; q < H; ++q) {
        std::int32_t U = U0, V = V0;
        for (int p = 0; p < W; ++p) {
            const std::int32_t X = U / 360 - cx, Y = V / 360 - cy;
            bool found = true;
            std::int64_t sx = X, sy = Y;
            switch (a.kind) {
            case Kind::Plain: found = X >= 0 && Y >= 0 && X < sw && Y < sh; break;
            case Kind::Tile:
                sx = std::abs(X) % sw;
                sy = std::abs(Y) % sh;
                break;
            case Kind::Zoom:
                found = scaled(X, zx, sx) && scaled(Y, zx, sy) && sx >= 0 && sy >= 0 && sx < sw && sy < sh;
                break;
            case Kind::ZoomTile:
            case Kind::Plane: {
                const float zoomY = a.kind == Kind::Plane ? zy : zx;
                found = scaled(X, zx, sx) && scaled(Y, zoomY, sy);
                sx = std::abs(sx) % sw;
                sy = std::abs(sy) % sh;
                break;
            }
            }
            const std::uint16_t s = found ? object(a.srcLeft + static_cast<int>(sx), a.srcTop + static_cast<int>(sy)) : 0;
            if (p >= xStart && p < xEnd && q >= yStart && q < yEnd && s != 0) {
                std::uint32_t out = s;
                if (a.kind == Kind::Plane) {
                    const Rgb5 c = Components(s, l);
                    const int in[3] = {c.r, c.g, c.b};
                    int v[3];
                    for (int ch = 0; ch < 3; ++ch) {
                        const double t = in[ch] * static_cast<double>(a.tint[ch]);
                        v[ch] = t <= 0 ? 0 : (t >= 31 ? 31 : static_cast<int>(t));  // kept inside its channel
                    }
                    out = static_cast<std::uint32_t>((v[0] << l.redShift5) | (v[1] << l.greenShift5) | v[2]);
                }
                image[static_cast<std::size_t>(a.top + q) * 180 + a.left + p] = out;
            }
            U += C;
            V += S;
        }
        U0 -= S;
        V0 += C;
        zx += a.stepX;
        zy += a.stepY;
    }
}

TEST_P(WarpTest, RotationsDrawWhatTheRectangleFrameLooksUp)
{
    auto pixel = [](int x, int y) -> std::uint16_t { return (x * 7 + y * 3) % 11 == 0 ? 0 : Cell(x, y); };
    const int object = MakeObject(30, 20, pixel);
    const RotateArgs cases[] = {
        {Kind::Plain, -7, 90, 53, 150, 33, 1, 0, 1, 0, {1, 1, 1}, 0, 0, 30, 20},
        {Kind::Plain, 100, 10, 137, 33, 149, 1, 0, 1, 0, {1, 1, 1}, 3, 2, 28, 19},
        // A source wider and taller than its rectangle: centred by arithmetic shifts.
        {Kind::Plain, 20, 30, 36, 40, 211, 1, 0, 1, 0, {1, 1, 1}, 0, 0, 21, 15},
        {Kind::Tile, 150, 300, 210, 380, 300, 1, 0, 1, 0, {1, 1, 1}, 2, 1, 29, 20},
        {Kind::Zoom, 5, 5, 85, 65, 75, 0.7f, 0, 1, 0, {1, 1, 1}, 0, 0, 30, 20},
        {Kind::Zoom, 60, 200, 121, 260, 120, -1.3f, 0, 1, 0, {1, 1, 1}, 1, 1, 30, 20},
        {Kind::ZoomTile, -20, -10, 70, 50, 200, 1.6f, 0, 1, 0, {1, 1, 1}, 0, 0, 30, 20},
        {Kind::Plane, 30, 100, 130, 180, 75, 0.6f, 0.01f, 0.8f, -0.02f, {0.5f, 1.0f, 2.0f}, 0, 0, 30, 20},
        // Rows far above the clip rectangle: the zooms are caught up over 3000 rows.
        {Kind::Plane, 10, -3000, 70, 200, 359, 0.2f, 0.0007f, 3.0f, -0.0011f, {0.8f, 1.1f, 0.3f}, 0, 0, 30, 20},
    };
    const RECT clips[] = {{0, 0, 180, 360}, {10, 100, 40, 200}, {25, 5, 170, 90}};
    for (const RECT& clip : clips) {
        int index = 0;
        for (const RotateArgs& a : cases) {
            ovDraw::SetClip(clip.left, clip.top, clip.right, clip.bottom);
            PaintBack(kMark);
            std::vector<std::uint32_t> want = Shot().pixels;
            ModelRotate(a, pixel, clip, L(), want);
            ASSERT_EQ(RunRotation(a, object), 1);
            const auto got = Shot();
            for (int y = 0; y < 360; ++y)
                for (int x = 0; x < 180; ++x)
                    ASSERT_EQ(got.At(x, y), want[static_cast<std::size_t>(y) * 180 + x])
                        << "case " << index << " clip " << clip.left << "," << clip.top << " at " << x << "," << y;
            ++index;
        }
    }
}

TEST_P(WarpTest, WiderSourceIsCentredByArithmeticShifts)
{
    // W - sw = -5: cx = -5 >> 1 = -3 (not -2), so rectangle column p shows
    // source column p + 3; rows alike with H - sh = -5.
    const int object = MakeObject(21, 15, Cell);
    PaintBack(kMark);
    ASSERT_EQ(ovDraw::Rotate(40, 50, 56, 60, 0, object, 0, 0, 21, 15), 1);
    const auto shot = Shot();
    EXPECT_EQ(shot.At(40, 50), Cell(3, 3));
    EXPECT_EQ(shot.At(55, 59), Cell(18, 12));
    EXPECT_EQ(shot.At(39, 50), kMark);
    EXPECT_EQ(shot.At(56, 59), kMark);
    EXPECT_EQ(Changed(shot), 16 * 10);
}

TEST_P(WarpTest, PlaneTintsEachComponentAndTruncates)
{
    const int object = MakeObject(1, 1, [&](int, int) { return P5(25, 17, 9); });
    const struct {
        float red, green, blue;
        Rgb5 want;
    } cases[] = {
        {0.5f, 0.7f, 1.3f, {12, 11, 11}},   // 12.5, 11.9, 11.7 truncated
        {1.0f, 1.0f, 1.0f, {25, 17, 9}},
        {0.0f, 0.99f, 3.0f, {0, 16, 27}},   // 16.83; 27
        {-1.0f, 2.0f, 0.12f, {0, 31, 1}},   // below 0 is 0; 34 kept at 31; 1.08
    };
    for (const auto& c : cases) {
        PaintBack(kMark);
        ASSERT_EQ(ovDraw::RotatePlane(10, 10, 14, 14, 0, 1, 0, 1, 0, c.red, c.green, c.blue, object, 0, 0, 1, 1), 1);
        EXPECT_EQ(Shot().At(11, 11), P5(c.want.r, c.want.g, c.want.b)) << c.red << " " << c.green << " " << c.blue;
    }
}

TEST_P(WarpTest, PlaneWithAZoomOrStepNotFiniteDrawsNothing)
{
    const int object = MakeObject(8, 8, Cell);
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
    const struct {
        float zoomX, stepX, zoomY, stepY;
    } cases[] = {{kNan, 0, 1, 0}, {1, kNan, 1, 0}, {1, 0, kNan, 0}, {1, 0, 1, kNan},
                 {kInf, 0, 1, 0}, {1, -kInf, 1, 0}, {1, 0, -kInf, 0}, {1, 0, 1, kInf}};
    for (const auto& c : cases) {
        // Rows from INT_MIN: 2^31 rows lie above the clip rectangle.
        for (int top : {0, INT_MIN}) {
            PaintBack(kMark);
            EXPECT_EQ(ovDraw::RotatePlane(0, top, 64, 64, 0, c.zoomX, c.stepX, c.zoomY, c.stepY, 1, 1, 1, object, 0,
                                          0, 8, 8),
                      1);
            EXPECT_EQ(Changed(Shot()), 0) << c.zoomX << " " << c.stepX << " " << c.zoomY << " " << c.stepY;
        }
    }
    // An infinite zoom draws nothing in the other scaled rotations too.
    PaintBack(kMark);
    EXPECT_EQ(ovDraw::RotateZoom(0, 0, 64, 64, 0, kInf, object, 0, 0, 8, 8), 1);
    EXPECT_EQ(ovDraw::RotateZoomTile(0, 0, 64, 64, 0, -kInf, object, 0, 0, 8, 8), 1);
    EXPECT_EQ(Changed(Shot()), 0);
    // Finite zooms from far above draw the rows that show, each at the zoom
    // after q additions: 0.5 + 2^31 x 2^-24 climbs to 1.0 and stays there
    // (1 + 2^-24 rounds back to the even 1.0). Top INT_MIN + 10 puts row
    // q = 2^31 + k at screen row 10 + k; at angle 0, X = p - 4 and
    // Y = q - (2^30 + 4), so zoom 1 shows source (|p - 4| mod 8, (k + 4) mod 8).
    ovDraw::SetClip(0, 10, 180, 26);
    PaintBack(kMark);
    ASSERT_EQ(ovDraw::RotatePlane(20, INT_MIN + 10, 36, 26, 0, 0.5f, 0x1p-24f, 0.5f, 0x1p-24f, 1, 1, 1, object, 0, 0,
                                  8, 8),
              1);
    const auto shot = Shot();
    const std::uint32_t lowGreen = L().depth == 16 ? 0x20 : 0;  // below 5-bit precision
    EXPECT_EQ(Changed(shot), 16 * 16);
    for (int k = 0; k < 16; ++k)
        for (int p = 0; p < 16; ++p)
            ASSERT_EQ(shot.At(20 + p, 10 + k), Cell(std::abs(p - 4) % 8, (k + 4) % 8) & ~lowGreen) << p << "," << k;
}

TEST(WarpAdditions, RepeatedAdditionsMatchSingleOnesInFewPasses)
{
    // Hand-worked results: 0.5 climbs by 2^-24 to 1.0 and stays (a tie to
    // the even 1.0); 0 climbs by 2^-149 to 2^-125 and stays; 1 + 0.5 x 10.
    const struct {
        float value, step;
        std::uint64_t times;
        float want;
    } hand[] = {{0.5f, 0x1p-24f, 1ull << 40, 1.0f},
                {0.0f, 0x1p-149f, 1ull << 40, 0x1p-125f},
                {1.0f, 0.5f, 10, 6.0f},
                {0.0f, 1.0f, 1ull << 62, 16777216.0f},
                {-3.0f, 0.25f, 20, 2.0f}};
    for (const auto& h : hand) {
        std::uint64_t passes = 0;
        EXPECT_EQ(warp::AddRepeatedly(h.value, h.step, h.times, &passes), h.want) << h.value << " " << h.step;
        EXPECT_LT(passes, 2000u) << h.value << " " << h.step;
    }
    // Against single additions: values and steps across many binades, with
    // steps at exact halves of the spacing (ties) and crossings of 0.
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> exponent(-140, 40), mantissa(0, (1 << 23) - 1), sign(0, 1);
    auto anyFloat = [&](int e) {
        const float m = 1.0f + static_cast<float>(mantissa(rng)) * 0x1p-23f;
        return (sign(rng) ? -1.0f : 1.0f) * std::ldexp(m, e);
    };
    std::vector<std::pair<float, float>> pairs = {
        {1.0f + 0x1p-23f, 1.5f * 0x1p-23f}, {1.0f, 1.5f * 0x1p-23f}, {1.0f + 0x1p-23f, 0x1p-24f},
        {100.0f, -0.37f},                   {-1e-40f, 1e-45f},        {0.0f, -0x1p-149f},
        {3e38f, 1e37f},                     {-0.0f, 0.0f},            {1e-3f, -1e-5f},
        {7.0f, 0.1f},
        // Down onto a power of two: below it the spacing halves, so the last
        // step (1 + u - 1.4 u) lands on 1 - u / 2, not on 1.
        {1.0f + 1000 * 0x1p-23f, -1.4f * 0x1p-23f}, {-1.0f - 1000 * 0x1p-23f, 1.4f * 0x1p-23f}};
    for (int i = 0; i < 200; ++i) {
        const int e = exponent(rng);
        pairs.emplace_back(anyFloat(e), anyFloat(e - std::uniform_int_distribution<int>(-2, 26)(rng)));
    }
    std::uint64_t mostPasses = 0;
    for (const auto& [value, step] : pairs) {
        float z = value;
        std::uint64_t done = 0;
        for (std::uint64_t checkpoint : {0ull, 1ull, 2ull, 3ull, 5ull, 17ull, 100ull, 4097ull, 65536ull, 300001ull}) {
            for (; done < checkpoint; ++done) z += step;
            std::uint64_t passes = 0;
            const float got = warp::AddRepeatedly(value, step, checkpoint, &passes);
            ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(z))
                << value << " + " << step << " x " << checkpoint << ": " << got << " not " << z;
            mostPasses = std::max(mostPasses, passes);
        }
    }
    EXPECT_LT(mostPasses, 2000u);
}

TEST_P(WarpTest, LockRulesOfEveryRotationRippleAndWarp)
{
    const int object = MakeObject(64, 64, [](int x, int y) { return static_cast<std::uint16_t>(0x4000 + x * 64 + y + 1); });
    ovDraw::MakeWarpMap(64, 64, 32, 32, -1, -1, -1, 0, 0, 0);
    const struct {
        const char* name;
        std::function<int()> call;
    } calls[] = {
        {"Rotate", [&] { return ovDraw::Rotate(0, 0, 64, 64, 30, object, 0, 0, 64, 64); }},
        {"RotateTile", [&] { return ovDraw::RotateTile(0, 0, 64, 64, 30, object, 0, 0, 64, 64); }},
        {"RotateZoom", [&] { return ovDraw::RotateZoom(0, 0, 64, 64, 30, 1.5f, object, 0, 0, 64, 64); }},
        {"RotateZoomTile", [&] { return ovDraw::RotateZoomTile(0, 0, 64, 64, 30, 1.5f, object, 0, 0, 64, 64); }},
        {"RotatePlane",
         [&] { return ovDraw::RotatePlane(0, 0, 64, 64, 30, 1, 0.01f, 1, 0, 1, 1, 1, object, 0, 0, 64, 64); }},
        {"PutRipple", [&] { return ovDraw::PutRipple(10, 10, 5, 3, 1, 1.0f, 0.2f, object, 0, 0, 64, 64); }},
        {"PutWarp", [&] { return ovDraw::PutWarp(10, 10, 3, 4, object); }},
    };
    for (const auto& c : calls) ovtest::ExpectLockRules(c.name, object, c.call);
}

// The ripple as the rule reads, for a source rectangle the clip rectangle
// does not cut at left or top; `object` gives the source pixels.
void ModelRipple(int x, int y, int amplitude, int frequency, int step, float scale, float shear,
                 const std::function<std::uint16_t(int, int)>& object, int left, int top, int right, int bottom,
                 const RECT& clip, std::vector<std::uint32_t>& image)
{
    const int width = std::min(right - left, static_cast<int>(clip.right) - x);
    const int height = std::min(bottom - top, static_cast<int>(clip.bottom) - y);
    for (int j = 0; j < height; j += step) {
        for (int i = 0; i < width; i += step) {
            const float v = static_cast<float>(2.0 / (bottom - top) * j - 1);
            const float u = static_cast<float>(2.0 / (right - left) * i - 1);
            const double e = std::exp(static_cast<double>(v) * v - static_cast<double>(u) * u);
            const double c = std::cos(std::sqrt(static_cast<double>(u) * u + static_cast<double>(v) * v) * frequency);
            const float h = static_cast<float>((c * e + 1) * amplitude / 2 + j);
            const int dx = static_cast<int>(std::trunc((i + j * static_cast<double>(shear)) * scale));
            const int dy = static_cast<int>(std::trunc(static_cast<double>(h) * scale));
            if (x + dx >= clip.left && x + dx < clip.right && y + dy >= clip.top && y + dy < clip.bottom)
                image[static_cast<std::size_t>(y + dy) * 180 + x + dx] = object(left + i, top + j);
        }
    }
}

TEST_P(WarpTest, RippleHeightsFollowDecayCosineShearAndSpan)
{
    const int object = MakeObject(16, 16, Cell);
    // Step 8 draws source points (0, 0), (8, 0), (0, 8), (8, 8) only; with
    // amplitude 10 and frequency 3, h = (cos(3 sqrt(u^2 + v^2)) e^(v^2 - u^2) + 1) x 5 + j:
    // (0, 0): u = v = -1, h = (cos(4.243) + 1) x 5 = 2.74;
    // (8, 0): u = 0, v = -1, h = (cos 3 x e + 1) x 5 = -8.46 (truncated to -8);
    // (0, 8): u = -1, v = 0, h = (cos 3 / e + 1) x 5 + 8 = 11.18;
    // (8, 8): the centre, h = 10 + 8.
    PaintBack(kMark);
    ASSERT_EQ(ovDraw::PutRipple(50, 40, 10, 3, 8, 1.0f, 0.0f, object, 0, 0, 16, 16), 1);
    auto shot = Shot();
    EXPECT_EQ(Changed(shot), 4);
    EXPECT_EQ(shot.At(50, 42), Cell(0, 0));
    EXPECT_EQ(shot.At(58, 32), Cell(8, 0));
    EXPECT_EQ(shot.At(50, 51), Cell(0, 8));
    EXPECT_EQ(shot.At(58, 58), Cell(8, 8));
    // Shear 0.5 and scale 1.5: dx = (i + j / 2) x 1.5, dy = h x 1.5.
    PaintBack(kMark);
    ovDraw::PutRipple(50, 40, 10, 3, 8, 1.5f, 0.5f, object, 0, 0, 16, 16);
    shot = Shot();
    EXPECT_EQ(Changed(shot), 4);
    EXPECT_EQ(shot.At(50, 44), Cell(0, 0));
    EXPECT_EQ(shot.At(62, 28), Cell(8, 0));   // -12.68 truncated
    EXPECT_EQ(shot.At(56, 56), Cell(0, 8));   // 16.77
    EXPECT_EQ(shot.At(68, 67), Cell(8, 8));   // 27
    // The span is the source rectangle's height: 12 rows put row 8 at v = 1/3,
    // h = (cos 1 x e^(1/9) + 1) x 5 + 8 = 16.02.
    PaintBack(kMark);
    ovDraw::PutRipple(50, 40, 10, 3, 8, 1.0f, 0.0f, object, 0, 0, 16, 12);
    EXPECT_EQ(Shot().At(58, 56), Cell(8, 8));

    // Every point, and the clip at right and bottom, against the model.
    const struct {
        int x, y, amplitude, frequency, step;
        float scale, shear;
        int left, top, right, bottom;
        RECT clip;
    } cases[] = {
        {20, 30, 12, 5, 1, 1.0f, 0.3f, 0, 0, 16, 16, {0, 0, 180, 360}},
        {20, 30, 12, 5, 1, 1.0f, 0.3f, 0, 0, 16, 16, {0, 0, 30, 40}},
        {100, 300, 20, 2, 1, 1.7f, -0.4f, 2, 1, 15, 16, {0, 0, 180, 360}},
        {150, 100, 7, 9, 2, 2.0f, 1.0f, 0, 0, 16, 16, {0, 0, 170, 125}},
        {40, 40, -15, 4, 1, 0.6f, 0.0f, 3, 3, 13, 13, {35, 20, 48, 52}},
    };
    for (const auto& c : cases) {
        ovDraw::SetClip(c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
        PaintBack(kMark);
        std::vector<std::uint32_t> want = Shot().pixels;
        ModelRipple(c.x, c.y, c.amplitude, c.frequency, c.step, c.scale, c.shear, Cell, c.left, c.top, c.right,
                    c.bottom, c.clip, want);
        ASSERT_EQ(ovDraw::PutRipple(c.x, c.y, c.amplitude, c.frequency, c.step, c.scale, c.shear, object, c.left,
                                    c.top, c.right, c.bottom),
                  1);
        EXPECT_EQ(Shot().pixels, want) << c.x << "," << c.y << " clip " << c.clip.right << "," << c.clip.bottom;
    }
    // A point landing exactly on the clip's right or bottom edge is not drawn:
    // (0, 0) lands at (50, 42) above; clip right 50 and bottom 42 drop it.
    for (const RECT clip : {RECT{0, 0, 50, 360}, RECT{0, 0, 180, 42}, RECT{0, 0, 51, 43}}) {
        ovDraw::SetClip(clip.left, clip.top, clip.right, clip.bottom);
        PaintBack(kMark);
        ovDraw::PutRipple(50, 40, 10, 3, 8, 1.0f, 0.0f, object, 0, 0, 16, 16);
        EXPECT_EQ(Shot().At(50, 42), clip.right == 51 ? Cell(0, 0) : kMark) << clip.right << "," << clip.bottom;
    }
}

// The warp map as the rule reads.
std::vector<warp::WarpEntry> ModelWarpMap(int tw, int th, int mw, int mh, int cx, int cy, int fov, int motion,
                                          int metric, int depthMode)
{
    std::vector<warp::WarpEntry> map(static_cast<std::size_t>(mw) * mh);
    if (cx == -1) cx = mw / 2;
    if (cy == -1) cy = mh / 2;
    if (fov == -1) fov = 8;
    if (fov < 2) fov = 2;
    if (motion == 1) cy = mh;
    if (motion == 3) cx = mw;
    if (motion == 4) cx = 0;
    const double pi = std::numbers::pi;
    const double B = th / (2 * std::tan(pi / fov / 2));
    for (int i = 0; i < mh; ++i) {
        if (motion == 1) cy -= 1;
        if (motion == 2) cx = mw;
        if (motion == 3) cx = std::max(cx - 1, 0);
        if (motion == 4) cx = std::min(cx + 1, mw);
        for (int j = 0; j < mw; ++j) {
            if (motion == 2) cx -= 1;
            const int dx = j - cx, dy = i - cy;
            const double ax = std::abs(dx), ay = std::abs(dy);
            const double distances[7] = {std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy),
                                         std::max(ax, ay),
                                         (ax + ay) / 2,
                                         std::min(ax, ay),
                                         ax,
                                         ay,
                                         static_cast<double>(cx)};
            const double depths[6] = {B / 32,
                                      B / ((ay + 1) / 10),
                                      B / ((ax + 1) / 10),
                                      B / std::max(ax, ay),
                                      B / ((ax + ay) / 2),
                                      B / std::min(ax, ay)};
            const float D = static_cast<float>(distances[metric]);
            float Z = static_cast<float>(depths[depthMode]);
            if (Z < 0) Z = -Z;
            std::int64_t u = static_cast<std::int64_t>(std::trunc(std::atan2(dy, dx) * tw / (2 * pi)));
            const double t =
                std::trunc(Z * (std::sqrt(static_cast<double>(cx) * cx + static_cast<double>(cy) * cy) - D) / D);
            std::int64_t v = 0;
            if (std::isfinite(t) && t >= -0x1p63 && t < 0x1p63)
                v = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(t)));
            while (u < 0) u += tw;
            while (v < 0) v += th;
            u %= tw;
            v %= th;
            map[static_cast<std::size_t>(i) * mw + j] = {static_cast<std::int16_t>(u), static_cast<std::int16_t>(v)};
        }
    }
    return map;
}

TEST_P(WarpTest, WarpMapFollowsEveryMetricDepthAndMotion)
{
    // Hand-worked entries: 256 x 256 texture, 64 x 48 map, centre (32, 24),
    // fov 8: B = 256 / (2 tan(pi / 16)) = 643.50; depth 0: Z = B / 32 = 20.109.
    // At (row 24, column 40): dx 8, dy 0; metric 0: D = 8, v = trunc(20.109 x
    // (40 - 8) / 8) = 80; metric 3 (min): D = 0, nothing finite, v = 0;
    // metric 6: D = centreX = 32, v = trunc(20.109 x 8 / 32) = 5.
    // At (row 30, column 40): dx 8, dy 6, u = trunc(atan2(6, 8) x 256 / 2 pi) = 26;
    // metric 0: D = 10, v = trunc(20.109 x 30 / 10) = 60; metric 1 (max): 8, 80;
    // metric 2: 7, trunc(20.109 x 33 / 7) = 94; metric 4: 8; metric 5: 6,
    // trunc(20.109 x 34 / 6) = 113. Depth 1: Z = B / 0.7 = 919.29, metric 0:
    // trunc(919.29 x 3) = 2757 = 197 in 256.
    const struct {
        int metric, depthMode, row, column, u, v;
    } hand[] = {{0, 0, 24, 40, 0, 80}, {3, 0, 24, 40, 0, 0},    {6, 0, 24, 40, 0, 5},   {0, 0, 30, 40, 26, 60},
                {1, 0, 30, 40, 26, 80}, {2, 0, 30, 40, 26, 94}, {4, 0, 30, 40, 26, 80}, {5, 0, 30, 40, 26, 113},
                {0, 1, 30, 40, 26, 197}};
    for (const auto& h : hand) {
        ovDraw::MakeWarpMap(256, 256, 64, 48, -1, -1, -1, 0, h.metric, h.depthMode);
        const warp::WarpEntry e = warp::WarpMap[h.row * 64 + h.column];
        EXPECT_EQ(e.u, h.u) << "metric " << h.metric << " depth " << h.depthMode;
        EXPECT_EQ(e.v, h.v) << "metric " << h.metric << " depth " << h.depthMode;
    }
    // Every metric, depth mode and motion, against the model, entry by entry.
    auto check = [](int tw, int th, int mw, int mh, int cx, int cy, int fov, int motion, int metric, int depth) {
        ovDraw::MakeWarpMap(tw, th, mw, mh, cx, cy, fov, motion, metric, depth);
        const auto want = ModelWarpMap(tw, th, mw, mh, cx, cy, fov, motion, metric, depth);
        for (std::size_t k = 0; k < want.size(); ++k) {
            if (warp::WarpMap[k].u != want[k].u || warp::WarpMap[k].v != want[k].v) {
                ADD_FAILURE() << "metric " << metric << " depth " << depth << " motion " << motion << " fov " << fov
                              << " centre " << cx << "," << cy << " entry " << k << ": (" << warp::WarpMap[k].u << ", "
                              << warp::WarpMap[k].v << ") not (" << want[k].u << ", " << want[k].v << ")";
                return;
            }
        }
    };
    for (int metric = 0; metric <= 6; ++metric)
        for (int depth = 0; depth <= 5; ++depth)
            for (int motion = 0; motion <= 4; ++motion) check(100, 37, 23, 17, -1, -1, -1, motion, metric, depth);
    // A map taller than wide: motions 3 and 4 move the centre to the side and keep it there.
    for (int motion = 0; motion <= 4; ++motion)
        for (int metric : {0, 4, 6}) check(64, 64, 6, 20, -1, -1, -1, motion, metric, 2);
    // Fields of view (-1 is 8; below 2 is 2) and centres given.
    for (int fov : {-1, 0, 1, 2, 3, 8, 30})
        for (const auto& [cx, cy] : {std::pair{-1, -1}, std::pair{5, 13}, std::pair{0, 0}, std::pair{22, -1}})
            check(256, 200, 31, 19, cx, cy, fov, 0, 0, (fov + 6) % 6);
    // The default field of view is 8, not 7 or 9: the depths differ.
    ovDraw::MakeWarpMap(256, 256, 64, 48, -1, -1, -1, 0, 0, 0);
    const std::vector<warp::WarpEntry> byDefault(warp::WarpMap, warp::WarpMap + 64 * 48);
    for (int fov : {7, 8, 9}) {
        ovDraw::MakeWarpMap(256, 256, 64, 48, -1, -1, fov, 0, 0, 0);
        EXPECT_EQ(warp::WarpMap[24 * 64 + 40].v == byDefault[24 * 64 + 40].v, fov == 8) << fov;
    }
}

TEST_P(WarpTest, WarpSizesAtTheirLimitsAndTexturesLargerThanTheObject)
{
    // Sizes of 1 and the 16-bit limit 32767 are taken; the map writes its own
    // entries only (the one after it keeps a mark).
    const struct {
        int tw, th, mw, mh;
    } taken[] = {{1, 1, 1, 1}, {32767, 32767, 10, 5}, {3, 32767, 1, 7}, {32767, 2, 7, 1}};
    for (const auto& t : taken) {
        warp::WarpMap[t.mw * t.mh] = {-7, -7};
        ovDraw::MakeWarpMap(t.tw, t.th, t.mw, t.mh, -1, -1, -1, 0, 0, 0);
        EXPECT_EQ(warp::WarpTextureWidth, t.tw);
        EXPECT_EQ(warp::WarpTextureHeight, t.th);
        EXPECT_EQ(warp::WarpMapWidth, t.mw);
        EXPECT_EQ(warp::WarpMapHeight, t.mh);
        EXPECT_EQ(warp::WarpMap[t.mw * t.mh].u, -7) << t.mw << " x " << t.mh;
    }
    // A 1 x 1 texture: every map position shows the object's pixel (0, 0).
    const int object = MakeObject(40, 20, Cell);
    ovDraw::MakeWarpMap(1, 1, 16, 8, -1, -1, -1, 0, 0, 0);
    PaintBack(kMark);
    ASSERT_EQ(ovDraw::PutWarp(30, 40, 5, -3, object), 1);
    auto shot = Shot();
    EXPECT_EQ(Changed(shot), 16 * 8);
    EXPECT_EQ(shot.At(45, 47), Cell(0, 0));
    // A map for a 64 x 64 texture over a 40 x 20 object: texture points
    // outside the object are not drawn; every other one is.
    ovDraw::MakeWarpMap(64, 64, 48, 32, -1, -1, -1, 0, 0, 0);
    PaintBack(kMark);
    ASSERT_EQ(ovDraw::PutWarp(10, 10, 0, 0, object), 1);
    shot = Shot();
    int inside = 0, outsideX = 0, outsideY = 0;
    for (int i = 0; i < 32; ++i) {
        for (int j = 0; j < 48; ++j) {
            const warp::WarpEntry e = warp::WarpMap[i * 48 + j];
            const bool drawn = e.u < 40 && e.v < 20;
            ASSERT_EQ(shot.At(10 + j, 10 + i), drawn ? Cell(e.u, e.v) : kMark) << j << "," << i;
            inside += drawn;
            outsideX += e.u >= 40 && e.v < 20;
            outsideY += e.u < 40 && e.v >= 20;
        }
    }
    EXPECT_GT(inside, 0);
    EXPECT_GT(outsideX, 0);  // each side of the object is tried
    EXPECT_GT(outsideY, 0);
}

TEST_P(WarpTest, WithoutADisplayEveryOperationReturnsZero)
{
    const int object = MakeObject(8, 8, Cell);
    ovDraw::MakeWarpMap(8, 8, 4, 4, -1, -1, -1, 0, 0, 0);
    ovDraw::ReleaseScreen();
    EXPECT_EQ(ovDraw::Rotate(0, 0, 8, 8, 0, object, 0, 0, 8, 8), 0);
    EXPECT_EQ(ovDraw::RotateTile(0, 0, 8, 8, 0, object, 0, 0, 8, 8), 0);
    EXPECT_EQ(ovDraw::RotateZoom(0, 0, 8, 8, 0, 1.0f, object, 0, 0, 8, 8), 0);
    EXPECT_EQ(ovDraw::RotateZoomTile(0, 0, 8, 8, 0, 1.0f, object, 0, 0, 8, 8), 0);
    EXPECT_EQ(ovDraw::RotatePlane(0, 0, 8, 8, 0, 1, 0, 1, 0, 1, 1, 1, object, 0, 0, 8, 8), 0);
    EXPECT_EQ(ovDraw::PutRipple(0, 0, 1, 1, 1, 1.0f, 0.0f, object, 0, 0, 8, 8), 0);
    EXPECT_EQ(ovDraw::PutWarp(0, 0, 0, 0, object), 0);
}

TEST_P(WarpTest, SourcePointsOutsideTheObjectAreNotDrawn)
{
    // Rows without padding: the pixel after a row's last is the next row's
    // first, so reading one column too far would show. A source rectangle 9
    // wide over an 8-wide object: tiled column 8 lies outside, not drawn.
    hl::SetRowPadding(0);
    const int object = MakeObject(8, 8, Cell);
    PaintBack(kMark);
    ASSERT_EQ(ovDraw::RotateTile(10, 10, 28, 18, 0, object, 0, 0, 9, 8), 1);
    const auto shot = Shot();
    // W 18, sw 9: cx = 4, so rectangle column p shows |p - 4| mod 9.
    for (int p = 0; p < 18; ++p) {
        const int column = std::abs(p - 4) % 9;
        EXPECT_EQ(shot.At(10 + p, 13), column == 8 ? kMark : Cell(column, 3)) << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, WarpTest, testing::Values(ovtest::kRgb565, ovtest::kRgb555), ovtest::LayoutName);

}  // namespace
