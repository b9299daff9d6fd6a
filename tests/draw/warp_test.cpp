// The rotating operations, the ripple and the warp pair on a 180 x 360
// display at 5-6-5 and 5-5-5: turns at 0 and 90 degrees and beyond 359, the
// mirrored tiling, zoom truncation, the plane against the tiled zoom, zooms
// that reach 0, clipping, the ripple copy, the warp map's centre, wraps and
// size limits, and the fast walks against the plain ones.

#include "tests/draw/blend_fixture.h"

#include "draw/effects/warp_internal.h"
#include "draw/objects.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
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

INSTANTIATE_TEST_SUITE_P(Layouts, WarpTest, testing::Values(ovtest::kRgb565, ovtest::kRgb555), ovtest::LayoutName);

}  // namespace
