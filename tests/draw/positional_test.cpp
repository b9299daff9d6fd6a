// The positional blend effects on a 180 x 360 display at 5-6-5 and 5-5-5:
// ramp steps along rows and down rows, smoothing against the background,
// block blur and its size limits, displacement, the four smear modes and the
// smear position kept in the object, light rays in every direction with their
// length, noise and clipping, and the fast blur against the plain one.

#include "tests/draw/blend_fixture.h"

#include "draw/effects/positional.h"
#include "draw/objects.h"

#include <cstdint>
#include <random>

namespace {

using ovtest::BlendFixture;
namespace hl = ovPlatform::headless;

constexpr std::uint16_t kMark = 0x1111;

class PositionalTest : public BlendFixture {
protected:
    void TearDown() override
    {
        ovDraw::positional::UseReference(false);
        BlendFixture::TearDown();
    }
    // A pixel from 5-bit components.
    std::uint16_t P5(int r, int g, int b) const
    {
        return static_cast<std::uint16_t>((r << L().redShift5) | (g << L().greenShift5) | b);
    }
    static int CountChanged(const hl::Image& shot, std::uint32_t before = 0)
    {
        int n = 0;
        for (std::uint32_t p : shot.pixels) n += p != before;
        return n;
    }
    // Points the glow noise cursor at an entry of the given noise value.
    static void GlowNoiseAt(int value)
    {
        for (int i = 0; i < 10000; ++i) {
            if (ovDraw::NoiseTable[i] == value) {
                ovDraw::detail::GlowNoiseCursor = i;
                return;
            }
        }
        FAIL() << "no noise entry " << value;
    }
};

TEST_P(PositionalTest, AlphaRampStepsAlongEachRowFromColumnTenToFortyOne)
{
    // Blue source over red: red shows 31 * k, blue 31 * (1 - k). Columns
    // 0..11 are transparent but still count.
    const int object = MakeObject(50, 2, [&](int x, int) { return x < 12 ? 0 : L().blue; });
    PaintBack(L().red);
    ASSERT_EQ(ovDraw::PutAlphaRamp(10, 20, 0.0f, 0.0f, 0.0f, 0, 9, 1, object, 0, 0, 50, 2), 1);
    auto shot = Shot();
    for (int row : {20, 21}) {
        EXPECT_EQ(shot.At(10 + 11, row), L().red);        // transparent
        EXPECT_EQ(shot.At(10 + 12, row), P5(28, 0, 2));   // k = 1 - 3/32
        EXPECT_EQ(shot.At(10 + 40, row), P5(0, 0, 30));   // k = 1/32
        EXPECT_EQ(shot.At(10 + 41, row), P5(0, 0, 31));   // k = 0 from here on
        EXPECT_EQ(shot.At(10 + 49, row), P5(0, 0, 31));
    }
    // Down the rows: one step per row from row 10, kept from row to row.
    const int tall = MakeObject(3, 45, [&](int, int) { return L().blue; });
    PaintBack(L().red);
    ASSERT_EQ(ovDraw::PutAlphaRamp(10, 20, 0.0f, 0.0f, 0.0f, 1, 9, 1, tall, 0, 0, 3, 45), 1);
    shot = Shot();
    EXPECT_EQ(shot.At(12, 20 + 9), L().red);
    EXPECT_EQ(shot.At(12, 20 + 10), P5(30, 0, 0));
    EXPECT_EQ(shot.At(11, 20 + 40), P5(0, 0, 30));
    EXPECT_EQ(shot.At(10, 20 + 41), P5(0, 0, 31));
    EXPECT_EQ(shot.At(10, 20 + 44), P5(0, 0, 31));
}

TEST_P(PositionalTest, FadeRampStepsAndKeepsLevelsInRange)
{
    const int object = MakeObject(40, 1, [&](int, int) { return P5(0, 0, 31); });
    PaintBack(P5(31, 0, 0));
    ASSERT_EQ(ovDraw::PutFadeRamp(0, 0, 0, 0, 0, 0, 3, 2, object, 0, 0, 40, 1), 1);
    auto shot = Shot();
    // Level 0: destination only, one step every second column past 3.
    EXPECT_EQ(shot.At(3, 0), P5(31, 0, 0));
    EXPECT_EQ(shot.At(4, 0), P5(31, 0, 0));
    EXPECT_EQ(shot.At(5, 0), P5(30, 0, 1));
    EXPECT_EQ(shot.At(7, 0), P5(29, 0, 2));
    // Level 31 draws the source everywhere; levels beyond 0..31 act as the bound.
    const struct {
        int level, sameAs;
    } cases[] = {{40, 31}, {-5, 0}, {0x7FFFFFFF, 31}};
    const int rgb = MakeObject(40, 3, [](int x, int y) { return static_cast<std::uint16_t>(0x1234 + 977 * x + y); });
    for (const auto& c : cases) {
        PaintBack([](int x, int y) { return static_cast<std::uint16_t>(0x8421 ^ (x * 31 + y)); });
        ovDraw::PutFadeRamp(0, 0, c.sameAs, c.sameAs, c.sameAs, 1, 0, 1, rgb, 0, 0, 40, 3);
        const auto want = Shot();
        PaintBack([](int x, int y) { return static_cast<std::uint16_t>(0x8421 ^ (x * 31 + y)); });
        ovDraw::PutFadeRamp(0, 0, c.level, c.level, c.level, 1, 0, 1, rgb, 0, 0, 40, 3);
        EXPECT_EQ(Shot().pixels, want.pixels) << c.level;
    }
    PaintBack(P5(31, 0, 0));
    ovDraw::PutFadeRamp(0, 0, 31, 31, 31, 0, 0, 1, object, 0, 0, 40, 1);
    EXPECT_EQ(Shot().At(0, 0), P5(0, 0, 31));
}

TEST_P(PositionalTest, SmoothAveragesOutlinesWithTheBackgroundInsideTheRectangle)
{
    // One opaque pixel at (2, 2) of a 5 x 5 object; another at the corner (0, 0).
    const int object = MakeObject(5, 5, [&](int x, int y) {
        if (x == 2 && y == 2) return P5(30, 0, 0);
        if (x == 0 && y == 0) return P5(0, 0, 20);
        return std::uint16_t{0};
    });
    PaintBack([&](int x, int y) { return P5(0, x == 52 && y == 51 ? 10 : 0, 5); });
    ASSERT_EQ(ovDraw::PutSmooth(50, 50, object, 0, 0, 5, 5), 1);
    const auto shot = Shot();
    EXPECT_EQ(shot.At(52, 52), P5(30 / 5, 10 / 5, 20 / 5));  // itself and four neighbours
    // The corner counts only its right and lower neighbours: (20 + 5 + 5) / 3.
    EXPECT_EQ(shot.At(50, 50), P5(0, 0, 10));
    // A fully opaque rectangle is copied unchanged.
    const int solid = MakeObject(6, 4, [](int x, int y) { return static_cast<std::uint16_t>(0x8001 + x * 0x421 + y); });
    ASSERT_EQ(ovDraw::PutSmooth(10, 10, solid, 0, 0, 6, 4), 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(Shot().At(10 + x, 10 + y), 0x8001 + x * 0x421 + y);
}

TEST_P(PositionalTest, BlurAveragesBlocksKeptInsideTheRectangle)
{
    const int object = MakeObject(4, 3, [&](int x, int y) { return x == 1 && y == 1 ? 0 : P5(x * 8 + 1, y * 10, 9); });
    PaintBack(kMark);
    // Size 1: each opaque pixel in 5-bit precision.
    ASSERT_EQ(ovDraw::PutBlur(0, 0, 1, object, 0, 0, 4, 3), 1);
    auto shot = Shot();
    EXPECT_EQ(shot.At(3, 2), P5(25, 20, 9));
    EXPECT_EQ(shot.At(1, 1), kMark);
    // Size 2 at the last column uses columns 2 and 3; at the last row rows 1 and 2.
    ovDraw::PutBlur(0, 0, 2, object, 0, 0, 4, 3);
    shot = Shot();
    EXPECT_EQ(shot.At(3, 0), P5((17 + 25 + 17 + 25) / 4, (0 + 0 + 10 + 10) / 4, 9));
    EXPECT_EQ(shot.At(0, 2), P5((1 + 0 + 1 + 9) / 4, (10 + 0 + 20 + 20) / 4, (9 + 0 + 9 + 9) / 4));
    // Size 3 over the transparent pixel: it counts as black, the divisor stays 9.
    ovDraw::PutBlur(0, 0, 3, object, 0, 0, 4, 3);
    EXPECT_EQ(Shot().At(0, 0), P5(((1 + 9 + 17) * 3 - 9) / 9, (30 * 3 - 10) / 9, 9 * 8 / 9));
    // Sizes are kept in 1..min(width, height, 45): 0 acts as 1, 100 as 3 here.
    const struct {
        int size, sameAs, w, h;
    } cases[] = {{0, 1, 4, 3}, {-7, 1, 4, 3}, {100, 3, 4, 3}, {50, 45, 60, 60}};
    const int big = MakeObject(60, 60, [](int x, int y) { return static_cast<std::uint16_t>(x * y % 7 ? 0xFFFF : 0); });
    for (const auto& c : cases) {
        const int o = c.w == 4 ? object : big;
        PaintBack(kMark);
        ovDraw::PutBlur(0, 0, c.sameAs, o, 0, 0, c.w, c.h);
        const auto want = Shot();
        PaintBack(kMark);
        ovDraw::PutBlur(0, 0, c.size, o, 0, 0, c.w, c.h);
        EXPECT_EQ(Shot().pixels, want.pixels) << c.size;
    }
    // 45 x 45 white pixels sum past 16 bits no longer: the average of white is white.
    const int white = MakeObject(50, 50, [&](int, int) { return P5(31, 31, 31); });
    ovDraw::PutBlur(0, 0, 60, white, 0, 0, 50, 50);
    EXPECT_EQ(Shot().At(10, 10), P5(31, 31, 31));
}

TEST_P(PositionalTest, DisplaceFetchesFromBelowByTheRedComponent)
{
    const int object = MakeObject(2, 40, [&](int x, int) { return P5(x == 0 ? 31 : 20, 0, 1); });
    auto paint = [&] { PaintBack([](int x, int y) { return static_cast<std::uint16_t>(0x100 + y * 3 + x); }); };
    paint();
    const auto before = Shot();
    ASSERT_EQ(ovDraw::PutDisplace(5, 5, 0.0f, object, 0, 0, 2, 40), 1);
    EXPECT_EQ(Shot().pixels, before.pixels);
    ovDraw::PutDisplace(5, 5, 1.0f, object, 0, 0, 2, 40);
    const auto shot = Shot();
    EXPECT_EQ(shot.At(5, 5), before.At(5, 5 + 31));
    EXPECT_EQ(shot.At(5, 5 + 8), before.At(5, 5 + 39));
    EXPECT_EQ(shot.At(5, 5 + 9), before.At(5, 5 + 9));  // 31 rows would leave the rectangle
    EXPECT_EQ(shot.At(6, 5 + 19), before.At(6, 5 + 39));
    EXPECT_EQ(shot.At(6, 5 + 20), before.At(6, 5 + 20));
}

TEST_P(PositionalTest, SmearRepeatsOneColumnOrRow)
{
    // Column x of row y holds x + 1 + 16 y; column 3 row 1 is transparent.
    const int object = MakeObject(8, 6, [](int x, int y) { return x == 3 && y == 1 ? 0 : x + 1 + 16 * y; });
    // Mode 0 repeats column 2 to the right edge of the display less left.
    PaintBack(kMark);
    ASSERT_EQ(ovDraw::PutSmear(100, 10, 0, 2, object, 0, 0, 8, 6), 1);
    auto shot = Shot();
    EXPECT_EQ(shot.At(101, 10), 2);
    EXPECT_EQ(shot.At(107, 10), 3);
    EXPECT_EQ(shot.At(179, 12), 3 + 32);
    // Mode 1 with x = 100 paints screen columns 0..99 of each drawn row with
    // column p, black included, and repeats it up to p.
    PaintBack(kMark);
    ovDraw::PutSmear(100, 10, 1, 3, object, 0, 0, 8, 6);
    shot = Shot();
    EXPECT_EQ(shot.At(0, 10), 4);
    EXPECT_EQ(shot.At(99, 15), 4 + 80);
    EXPECT_EQ(shot.At(0, 11), 0);        // the transparent pixel, painted anyway
    EXPECT_EQ(shot.At(100, 11), kMark);  // and skipped in the drawn rows
    EXPECT_EQ(shot.At(104, 11), 5 + 16);
    EXPECT_EQ(shot.At(0, 16), kMark);
    // Mode 2 repeats row 1 downward, mode 3 row 2 upward and above y.
    PaintBack(kMark);
    ovDraw::PutSmear(20, 10, 2, 1, object, 0, 0, 8, 6);
    shot = Shot();
    EXPECT_EQ(shot.At(20, 10), 1);
    EXPECT_EQ(shot.At(20, 300), 1 + 16);
    EXPECT_EQ(shot.At(23, 300), kMark);
    PaintBack(kMark);
    ovDraw::PutSmear(20, 10, 3, 2, object, 0, 0, 8, 6);
    shot = Shot();
    EXPECT_EQ(shot.At(20, 0), 1 + 32);
    EXPECT_EQ(shot.At(27, 11), 8 + 32);
    EXPECT_EQ(shot.At(28, 0), kMark);
    EXPECT_EQ(shot.At(20, 15), 1 + 80);
    // Mode 2 with a top beyond half the display, and unknown modes, draw nothing.
    PaintBack(kMark);
    EXPECT_EQ(ovDraw::PutSmear(20, 10, 2, 1, object, 0, 200, 8, 206), 1);
    EXPECT_EQ(ovDraw::PutSmear(20, 10, 7, 1, object, 0, 0, 8, 6), 1);
    EXPECT_EQ(Shot().pixels, std::vector<std::uint32_t>(180 * 360, kMark));
}

TEST_P(PositionalTest, SmearPositionStaysInsideTheObject)
{
    // 64 wide at x -10: the drawn part starts at column 10, so position 60
    // would be column 70; the last column, 63, is used.
    const int object = MakeObject(64, 2, [](int x, int y) { return x + 1 + 100 * y; });
    ovDraw::SetClip(0, 0, 180, 360);
    PaintBack(kMark);
    ASSERT_EQ(ovDraw::PutSmear(-10, 5, 1, 60, object, 0, 0, 64, 2), 1);
    EXPECT_EQ(Shot().At(0, 5), 64);
    EXPECT_EQ(Shot().At(53, 6), 164);
    PaintBack(kMark);
    ovDraw::PutSmear(5, -1, 3, 60, object, 0, 0, 64, 2);  // rows: the last, 1
    EXPECT_EQ(Shot().At(5, 0), 101);
}

TEST_P(PositionalTest, GlowRaysRunThirtyPointsInEachDirection)
{
    const int object = MakeObject(1, 1, [&](int, int) { return P5(0, 0, 31); });
    // Right only: the pixel's own place at k = 0, then 29 more to the right.
    PaintBack(0);
    GlowNoiseAt(0);
    ASSERT_EQ(ovDraw::PutGlow(50, 50, 0, 0, 0, 0x10, 0, object, 0, 0, 1, 1), 1);
    auto shot = Shot();
    EXPECT_EQ(shot.At(50, 50), P5(0, 0, 30));
    EXPECT_EQ(shot.At(79, 50), P5(0, 0, 1));
    EXPECT_EQ(shot.At(80, 50), 0u);
    EXPECT_EQ(shot.At(49, 50), 0u);
    // Each direction's point at k = 2 holds 28; left and right both light the pixel's place.
    const struct {
        int bit, x, y;
    } rays[] = {{0x40, 50, 47}, {0x20, 48, 47}, {0x80, 52, 47}, {0x02, 50, 53},
                {0x01, 48, 53}, {0x04, 52, 53}, {0x08, 48, 50}, {0x10, 52, 50}};
    for (const auto& ray : rays) {
        PaintBack(0);
        GlowNoiseAt(0);
        ovDraw::PutGlow(50, 50, 0, 0, 0, ray.bit, 0, object, 0, 0, 1, 1);
        shot = Shot();
        EXPECT_EQ(shot.At(ray.x, ray.y), P5(0, 0, 28)) << ray.bit;
        EXPECT_EQ(CountChanged(shot), 30) << ray.bit;
    }
    PaintBack(0);
    GlowNoiseAt(2);  // the noise takes 2 off the start
    ovDraw::PutGlow(50, 50, 0, 0, 0, 0x18, 0, object, 0, 0, 1, 1);
    shot = Shot();
    EXPECT_EQ(shot.At(50, 50), P5(0, 0, 31));  // 28 twice, saturated
    EXPECT_EQ(shot.At(77, 50), P5(0, 0, 1));
    EXPECT_EQ(shot.At(78, 50), 0u);
}

TEST_P(PositionalTest, GlowShiftsNoiseCursorAndClip)
{
    const int object = MakeObject(3, 1, [&](int x, int) { return x == 1 ? 0 : P5(0, 0, 31); });
    // Shifts: below 0 as 0, 3 leaves 31 >> 3 = 3, 16 and beyond no light at all.
    const struct {
        int shift;
        int lit;  // points lit to the right of the first pixel, its own included
    } cases[] = {{-4, 30}, {0, 30}, {3, 2}, {4, 0}, {16, 0}, {40, 0}};
    for (const auto& c : cases) {
        PaintBack(0);
        GlowNoiseAt(0);
        ovDraw::PutGlow(50, 50, 0, 0, c.shift, 0x10, 0, object, 0, 0, 1, 1);
        EXPECT_EQ(CountChanged(Shot()), c.lit) << c.shift;
    }
    // No directions and drawSource: a keyed copy, one noise entry per opaque pixel.
    PaintBack(kMark);
    ovDraw::detail::GlowNoiseCursor = 9999;
    ASSERT_EQ(ovDraw::PutGlow(10, 10, 0, 0, 0, 0, 1, object, 0, 0, 3, 1), 1);
    EXPECT_EQ(ovDraw::detail::GlowNoiseCursor, 1);
    EXPECT_EQ(Shot().At(10, 10), P5(0, 0, 31));
    EXPECT_EQ(Shot().At(11, 10), kMark);
    EXPECT_EQ(CountChanged(Shot(), kMark), 2);
    // Rays stop at the clip rectangle: nothing above its top row, nothing right of it.
    ovDraw::SetClip(0, 20, 60, 200);
    PaintBack(0);
    GlowNoiseAt(0);
    ovDraw::PutGlow(40, 20, 0, 0, 0, 0xFF, 0, object, 0, 0, 1, 1);
    const auto shot = Shot();
    EXPECT_EQ(shot.At(40, 19), 0u);
    EXPECT_EQ(shot.At(59, 20), P5(0, 0, 11));
    EXPECT_EQ(shot.At(60, 20), 0u);
    EXPECT_EQ(shot.At(41, 22), P5(0, 0, 29));
}

TEST_P(PositionalTest, FailedLockReturnsZero)
{
    const int object = MakeObject(4, 4, [](int, int) { return 1; });
    HDC dc = nullptr;
    ASSERT_EQ(ovDraw::BackBuffer->GetDC(&dc), DD_OK);
    EXPECT_EQ(ovDraw::PutAlphaRamp(0, 0, 0.5f, 0.5f, 0.5f, 0, 0, 1, object, 0, 0, 4, 4), 0);
    EXPECT_EQ(ovDraw::PutFadeRamp(0, 0, 1, 2, 3, 0, 0, 1, object, 0, 0, 4, 4), 0);
    EXPECT_EQ(ovDraw::PutSmooth(0, 0, object, 0, 0, 4, 4), 0);
    EXPECT_EQ(ovDraw::PutBlur(0, 0, 2, object, 0, 0, 4, 4), 0);
    EXPECT_EQ(ovDraw::PutDisplace(0, 0, 1.0f, object, 0, 0, 4, 4), 0);
    EXPECT_EQ(ovDraw::PutSmear(0, 0, 1, 0, object, 0, 0, 4, 4), 0);
    EXPECT_EQ(ovDraw::PutGlow(0, 0, 0, 0, 0, 0xFF, 1, object, 0, 0, 4, 4), 0);
    ovDraw::BackBuffer->ReleaseDC(dc);
}

TEST_P(PositionalTest, FastBlurMatchesThePlainRule)
{
    std::mt19937 rng(4711);
    std::uniform_int_distribution<int> any(0, 0xFFFF), coin(0, 3), size(2, 50), at(-20, 170);
    const int object = MakeObject(70, 60, [&](int, int) { return coin(rng) == 0 ? 0 : any(rng); });
    for (int i = 0; i < 40; ++i) {
        const int n = size(rng), x = at(rng), y = at(rng) * 2, left = coin(rng) * 3, top = coin(rng) * 2;
        const int right = 70 - coin(rng), bottom = 60 - coin(rng);
        PaintBack([&](int, int) { return static_cast<std::uint16_t>(any(rng)); });
        const auto before = Shot();
        ovDraw::positional::UseReference(true);
        ovDraw::PutBlur(x, y, n, object, left, top, right, bottom);
        const auto want = Shot();
        ovDraw::positional::UseReference(false);
        PaintBack([&](int px, int py) { return static_cast<std::uint16_t>(before.At(px, py)); });
        ovDraw::PutBlur(x, y, n, object, left, top, right, bottom);
        ASSERT_EQ(Shot().pixels, want.pixels) << "size " << n << " at " << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PositionalTest, testing::Values(ovtest::kRgb565, ovtest::kRgb555),
                         ovtest::LayoutName);

}  // namespace
