// The positional blend effects on a 180 x 360 display at 5-6-5 and 5-5-5:
// ramp steps along rows and down rows, smoothing against the background,
// block blur and its size limits, displacement, the four smear modes and the
// smear position kept in the object, light rays in every direction with their
// length, noise and clipping, and the fast blur against the plain one. The
// ramps against a model that walks every position from 0 (also the
// positions the surfaces cut off, up to 2^31 of them), their 16-bit start and
// per-row reset; the lock rules of every effect.

#include "tests/draw/blend_fixture.h"
#include "tests/draw/lock_rules.h"

#include "draw/effects/positional.h"
#include "draw/objects.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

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

// * * * Ramps against the rule walked position by position * * *

struct RampArgs {
    bool alpha;            // PutAlphaRamp, else PutFadeRamp
    float opacity[3];      // alpha
    int level[3];          // fade
    int vertical, start, interval;
};

// Draws the ramp of `a` with `skipped` positions before the drawn ones: the
// source's left (top) lies that far before the object, and a clip rectangle
// from INT_MIN lets the surfaces, not the clip, cut them off.
int RunRamp(const RampArgs& a, int object, int x, int y, int width, int height, int skipped)
{
    const int dx = a.vertical ? 0 : skipped, dy = a.vertical ? skipped : 0;
    ovDraw::SetClip(INT_MIN, INT_MIN, 180, 360);
    if (a.alpha)
        return ovDraw::PutAlphaRamp(x - dx, y - dy, a.opacity[0], a.opacity[1], a.opacity[2], a.vertical, a.start,
                                    a.interval, object, -dx, -dy, width, height);
    return ovDraw::PutFadeRamp(x - dx, y - dy, a.level[0], a.level[1], a.level[2], a.vertical, a.start, a.interval,
                               object, -dx, -dy, width, height);
}

TEST_P(PositionalTest, RampsCountEveryPositionFromZeroAsTheRuleWalksThem)
{
    const ovtest::Layout16& l = L();
    auto src = [](int x, int y) -> std::uint16_t {
        return (x + 2 * y) % 7 == 3 ? 0 : static_cast<std::uint16_t>(0x0421 * (x % 31 + 1) + 977 * y) & 0x7FFF;
    };
    auto dst = [](int x, int y) { return static_cast<std::uint16_t>((0x3C0F + 131 * x + 17 * y) & 0x7FFF); };
    constexpr int kW = 24, kH = 20, kX = 30, kY = 40;
    const int object = MakeObject(kW, kH, src);
    const int shift[3] = {l.redShift5, 5, 0};  // channel positions
    const int maxCh[3] = {31, l.depth == 16 ? 63 : 31, 31};
    auto channel = [&](std::uint16_t p, int ch) { return (p >> shift[ch]) & maxCh[ch]; };
    auto comp5 = [&](std::uint16_t p, int ch) {
        return ch == 1 && l.depth == 16 ? channel(p, 1) >> 1 : channel(p, ch);
    };
    // The rule, walked: counter and weights step by step, positions from 0.
    auto model = [&](const RampArgs& a, int skipped, std::vector<std::uint32_t>& image) {
        const std::uint32_t start = static_cast<std::uint32_t>(a.start) & 0xFFFF;
        float kf[3];
        int ki[3];
        int count = 0;
        auto reset = [&] {
            for (int ch = 0; ch < 3; ++ch) {
                kf[ch] = 1.0f - a.opacity[ch];
                ki[ch] = 31 - a.level[ch];
            }
            count = 0;
        };
        auto advance = [&](std::int64_t pos) {
            if (pos <= start || ++count < a.interval) return;
            count = 0;
            for (int ch = 0; ch < 3; ++ch) {
                kf[ch] -= 0.03125f;
                if (kf[ch] < 0.0f) kf[ch] = 0.0f;
                if (ki[ch] > 0) --ki[ch];
            }
        };
        auto put = [&](int c, int r) {
            const std::uint16_t s = src(c, r);
            if (s == 0) return;
            std::uint32_t& out = image[static_cast<std::size_t>(kY + r) * 180 + kX + c];
            const std::uint16_t d = static_cast<std::uint16_t>(out);
            std::uint32_t v = 0;
            for (int ch = 0; ch < 3; ++ch) {
                if (a.alpha) {
                    const float w = 1.0f - kf[ch];
                    const double sum = channel(s, ch) * static_cast<double>(w) +
                                       channel(d, ch) * static_cast<double>(kf[ch]);
                    v |= static_cast<std::uint32_t>(sum) << shift[ch];
                } else {
                    const int sum = std::max(0, comp5(s, ch) - ki[ch]) + std::max(0, comp5(d, ch) - (31 - ki[ch]));
                    v |= static_cast<std::uint32_t>(sum) << (ch == 1 ? l.greenShift5 : shift[ch]);
                }
            }
            out = v;
        };
        reset();
        if (a.vertical) {
            for (std::int64_t pos = 0; pos < skipped; ++pos) advance(pos);
            for (int r = 0; r < kH; ++r) {
                advance(skipped + r);
                for (int c = 0; c < kW; ++c) put(c, r);
            }
        } else {
            for (int r = 0; r < kH; ++r) {
                reset();
                for (std::int64_t pos = 0; pos < skipped; ++pos) advance(pos);
                for (int c = 0; c < kW; ++c) {
                    advance(skipped + c);
                    put(c, r);
                }
            }
        }
    };
    const RampArgs ramps[] = {
        {true, {0.0f, 0.0f, 0.0f}, {}, 0, 9, 1},
        {true, {0.3f, 0.0f, 0.9f}, {}, 0, 1000, 7},
        {true, {0.1f, 0.5f, 0.25f}, {}, 1, 3, 33},
        {true, {0.0f, 0.0f, 0.0f}, {}, 0, 0x1FFF0, 2},    // start 0xFFF0: its low 16 bits
        {false, {}, {0, 5, 30}, 0, 9, 1},
        {false, {}, {3, 0, 17}, 0, 70000, 3},             // start 70000 - 65536
        {false, {}, {0, 12, 31}, 1, 2, 2},
        {false, {}, {0, 0, 0}, 1, -1, 1},                 // start 0xFFFF
    };
    for (const RampArgs& a : ramps) {
        // Some cut just before, at and after the first counted position (start + 1).
        for (int skipped : {0, 1, 5, 10, 11, 37, 1000, 1001, 1002, 4465, 65530, 65536 + 17}) {
            PaintBack(dst);
            std::vector<std::uint32_t> want = Shot().pixels;
            model(a, skipped, want);
            ASSERT_EQ(RunRamp(a, object, kX, kY, kW, kH, skipped), 1);
            const auto got = Shot();
            for (int r = 0; r < kH; ++r)
                for (int c = 0; c < kW; ++c)
                    ASSERT_EQ(got.At(kX + c, kY + r), want[static_cast<std::size_t>(kY + r) * 180 + kX + c])
                        << (a.alpha ? "alpha" : "fade") << " vertical " << a.vertical << " start " << a.start
                        << " interval " << a.interval << " skipped " << skipped << " at " << c << "," << r;
        }
    }
}

TEST_P(PositionalTest, RampsSkipTwoToTheThirtyOnePositionsAtOnce)
{
    // 2^31 - 1 positions cut off before every row (or before the first row):
    // with start 0 and interval 2^30 the 2^31 - 2 counted ones take one step
    // and leave the counter at 2^30 - 2, so drawn position 0 has k = 1 - 1/32
    // and the step to 1 - 2/32 comes at drawn position 1. Blue over red.
    constexpr int kSkipped = INT_MAX;
    const int wide = MakeObject(4, 360, [&](int, int) { return L().blue; });
    const int tall = MakeObject(4, 40, [&](int, int) { return L().blue; });
    const struct {
        bool alpha;
        int vertical;
        std::uint16_t first, second;  // drawn positions 0 and 1
    } cases[] = {{true, 0, P5(30, 0, 0), P5(29, 0, 1)},
                 {false, 0, P5(30, 0, 1), P5(29, 0, 2)},
                 {true, 1, P5(30, 0, 0), P5(29, 0, 1)},
                 {false, 1, P5(30, 0, 1), P5(29, 0, 2)}};
    for (const auto& c : cases) {
        PaintBack(L().red);
        const RampArgs a{c.alpha, {0, 0, 0}, {0, 0, 0}, c.vertical, 0, 1 << 30};
        ASSERT_EQ(RunRamp(a, c.vertical ? tall : wide, 10, 0, 4, c.vertical ? 40 : 360, kSkipped), 1);
        const auto shot = Shot();
        if (c.vertical) {
            EXPECT_EQ(shot.At(11, 0), c.first) << c.alpha;
            EXPECT_EQ(shot.At(11, 1), c.second) << c.alpha;
            EXPECT_EQ(shot.At(11, 39), c.second) << c.alpha;
        } else {
            for (int row : {0, 359}) {
                EXPECT_EQ(shot.At(10, row), c.first) << c.alpha;
                EXPECT_EQ(shot.At(11, row), c.second) << c.alpha;
            }
        }
    }
}

TEST_P(PositionalTest, AlphaRampStepsAtOnceEqualSingleSteps)
{
    // Weights from supported opacities and beyond them (negative, huge, not a number).
    std::vector<float> weights = {0.0f, -0.0f, 1.0f, 0.03125f, 0.7f, 1e-30f, -0.5f, 5.0f, 300000.0f, 524287.9f,
                                  524288.0f, 524288.0625f, 1e7f, 1e30f, std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> any(0.0f, 1.0f);
    for (int i = 0; i < 50; ++i) weights.push_back(1.0f - any(rng));
    for (float k0 : weights) {
        float k = k0;
        std::uint64_t done = 0;
        for (std::uint64_t n : {0ull, 1ull, 2ull, 31ull, 32ull, 33ull, 1000ull, 100000ull}) {
            for (; done < n; ++done) k = ovDraw::positional::AlphaRampStep(k);
            const float got = ovDraw::positional::AlphaRampSteps(k0, n);
            ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(k)) << k0 << " x " << n;
        }
    }
    EXPECT_EQ(ovDraw::positional::AlphaRampSteps(0.75f, 8), 0.5f);
    EXPECT_EQ(ovDraw::positional::AlphaRampSteps(0.75f, 1ull << 40), 0.0f);
}

TEST_P(PositionalTest, RampStartIsItsLowSixteenBitsAndEachRowRestartsTheCounter)
{
    // Start -1 is 0xFFFF: with 0xFFFA positions cut off, drawn column 6 is
    // position 0x10000, the first past start. Blue over red, interval 1.
    const int object = MakeObject(10, 2, [&](int, int) { return L().blue; });
    for (int start : {-1, 0xFFFF, 0x7FFFFFFF}) {
        PaintBack(L().red);
        RunRamp({true, {0, 0, 0}, {}, 0, start, 1}, object, 20, 5, 10, 2, 0xFFFA);
        const auto shot = Shot();
        EXPECT_EQ(shot.At(20 + 5, 5), L().red) << start;
        EXPECT_EQ(shot.At(20 + 6, 5), P5(30, 0, 0)) << start;  // k = 31/32: blue 31/32 truncated to 0
        EXPECT_EQ(shot.At(20 + 7, 6), P5(29, 0, 1)) << start;
    }
    // Start 0x10009 is 9.
    PaintBack(L().red);
    RunRamp({false, {}, {0, 0, 0}, 0, 0x10009, 1}, object, 20, 5, 10, 2, 0);
    EXPECT_EQ(Shot().At(20 + 9, 5), L().red);
    EXPECT_EQ(Shot().At(20 + 10 - 1, 6), L().red);
    // Interval 2 from start 0 in rows 4 wide: positions 1, 2, 3 leave the
    // counter at 1 at each row's end; the next row starts again from 0, so
    // its step comes at column 2 again, not at column 1. Fade level 0 (k 31).
    const int four = MakeObject(4, 3, [&](int, int) { return L().blue; });
    PaintBack(L().red);
    RunRamp({false, {}, {0, 0, 0}, 0, 0, 2}, four, 20, 5, 4, 3, 0);
    const auto shot = Shot();
    for (int row = 5; row < 8; ++row) {
        EXPECT_EQ(shot.At(21, row), P5(31, 0, 0)) << row;
        EXPECT_EQ(shot.At(22, row), P5(30, 0, 1)) << row;
        EXPECT_EQ(shot.At(23, row), P5(30, 0, 1)) << row;
    }
}

TEST_P(PositionalTest, FadeRampStepsDownToZeroAndStays)
{
    // Level 28: k = 3, one step per column from column 1; blue over red gives
    // red k and blue 31 - k, down to the source alone at k = 0, where it stays.
    const int object = MakeObject(40, 1, [&](int, int) { return L().blue; });
    PaintBack(L().red);
    ASSERT_EQ(ovDraw::PutFadeRamp(0, 0, 28, 28, 28, 0, 0, 1, object, 0, 0, 40, 1), 1);
    const auto shot = Shot();
    const std::uint16_t want[] = {P5(3, 0, 28), P5(2, 0, 29), P5(1, 0, 30), P5(0, 0, 31), P5(0, 0, 31)};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(shot.At(c, 0), want[c]) << c;
    EXPECT_EQ(shot.At(39, 0), P5(0, 0, 31));
    // Down the rows likewise, from row 1.
    const int tall = MakeObject(1, 40, [&](int, int) { return L().blue; });
    PaintBack(L().red);
    ovDraw::PutFadeRamp(0, 0, 28, 28, 28, 1, 0, 1, tall, 0, 0, 1, 40);
    for (int r = 0; r < 5; ++r) EXPECT_EQ(Shot().At(0, r), want[r]) << r;
    EXPECT_EQ(Shot().At(0, 39), P5(0, 0, 31));
}

TEST_P(PositionalTest, TransparentFirstColumnStaysInEveryEffect)
{
    // Column 0 of the source is transparent, the rest opaque: no effect writes
    // destination column 0 of the drawn rows.
    const int object = MakeObject(6, 5, [&](int x, int y) { return x == 0 ? std::uint16_t{0} : P5(20 + y, 9, 31 - x); });
    const struct {
        const char* name;
        std::function<int()> call;
    } calls[] = {
        {"PutAlphaRamp", [&] { return ovDraw::PutAlphaRamp(40, 40, 0.5f, 0.5f, 0.5f, 0, 0, 1, object, 0, 0, 6, 5); }},
        {"PutFadeRamp", [&] { return ovDraw::PutFadeRamp(40, 40, 20, 20, 20, 1, 0, 1, object, 0, 0, 6, 5); }},
        {"PutSmooth", [&] { return ovDraw::PutSmooth(40, 40, object, 0, 0, 6, 5); }},
        {"PutBlur", [&] { return ovDraw::PutBlur(40, 40, 2, object, 0, 0, 6, 5); }},
        {"PutDisplace", [&] { return ovDraw::PutDisplace(40, 40, 0.4f, object, 0, 0, 6, 5); }},
        {"PutSmear 0", [&] { return ovDraw::PutSmear(40, 40, 0, 2, object, 0, 0, 6, 5); }},
        {"PutSmear 1", [&] { return ovDraw::PutSmear(40, 40, 1, 0, object, 0, 0, 6, 5); }},
        {"PutSmear 2", [&] { return ovDraw::PutSmear(40, 40, 2, 2, object, 0, 0, 6, 5); }},
        {"PutSmear 3", [&] { return ovDraw::PutSmear(40, 40, 3, 2, object, 0, 0, 6, 5); }},
        {"PutGlow", [&] { return ovDraw::PutGlow(40, 40, 0, 0, 0, 0, 1, object, 0, 0, 6, 5); }},
    };
    auto paint = [] { PaintBack([](int x, int y) { return static_cast<std::uint16_t>(0x0800 + x + 64 * y); }); };
    for (const auto& c : calls) {
        paint();
        const auto before = Shot();
        ASSERT_EQ(c.call(), 1) << c.name;
        const auto shot = Shot();
        for (int r = 0; r < 5; ++r) EXPECT_EQ(shot.At(40, 40 + r), before.At(40, 40 + r)) << c.name << " row " << r;
        EXPECT_NE(shot.pixels, before.pixels) << c.name << " draws";
    }
}

TEST_P(PositionalTest, DisplaceLevelIsTruncatedNotRounded)
{
    // Strength 0.5: L = trunc(31 - 15.5) = 15; strength 0.1: trunc(27.9) = 27.
    // A red component r fetches from r - L rows below when that is 1 or more.
    const struct {
        float strength;
        int red, rows;  // rows below fetched
    } cases[] = {{0.5f, 16, 1}, {0.5f, 20, 5}, {0.5f, 15, 0}, {0.1f, 28, 1}, {0.1f, 31, 4}, {0.1f, 27, 0}, {1.0f, 3, 3}};
    for (const auto& c : cases) {
        const int object = MakeObject(1, 20, [&](int, int) { return P5(c.red, 0, 1); });
        PaintBack([](int x, int y) { return static_cast<std::uint16_t>(0x100 + y * 3 + x); });
        const auto before = Shot();
        ASSERT_EQ(ovDraw::PutDisplace(7, 30, c.strength, object, 0, 0, 1, 20), 1);
        EXPECT_EQ(Shot().At(7, 30), before.At(7, 30 + c.rows)) << c.strength << " red " << c.red;
        ovDraw::ReleaseObject(object);
    }
}

TEST_P(PositionalTest, SmearUpPaintsTheStripAboveFromTheHeldRow)
{
    // Mode 3, p = 2: screen rows 0 .. y - 1 over columns x .. x + 7 take row 2,
    // its transparent pixel (column 3) as black; the drawn rows keep the key.
    const int object = MakeObject(8, 6, [](int x, int y) { return x == 3 && y == 2 ? 0 : x + 1 + 16 * y; });
    PaintBack(kMark);
    ASSERT_EQ(ovDraw::PutSmear(20, 10, 3, 2, object, 0, 0, 8, 6), 1);
    auto shot = Shot();
    for (int row : {0, 5, 9}) {
        for (int c = 0; c < 8; ++c) EXPECT_EQ(shot.At(20 + c, row), c == 3 ? 0u : c + 1u + 32) << c << "," << row;
        EXPECT_EQ(shot.At(19, row), kMark) << row;
        EXPECT_EQ(shot.At(28, row), kMark) << row;
    }
    EXPECT_EQ(shot.At(23, 10), kMark);  // the held row's transparent pixel, in a drawn row
    EXPECT_EQ(shot.At(23, 13), 4 + 48);
    // Clipped at left: the strip covers the drawn columns only, from x after clipping.
    ovDraw::SetClip(23, 0, 180, 360);
    PaintBack(kMark);
    ovDraw::PutSmear(20, 10, 3, 2, object, 0, 0, 8, 6);
    shot = Shot();
    EXPECT_EQ(shot.At(22, 0), kMark);
    EXPECT_EQ(shot.At(23, 0), 0u);
    EXPECT_EQ(shot.At(27, 9), 8 + 32);
}

TEST_P(PositionalTest, SmearOutwardReachesTheDisplayEdgeLessTheSourceCorner)
{
    // Mode 2 sets bottom = display height - top (360 - top), so 360 - 2 top
    // rows are drawn and none once top reaches half the display; mode 0 sets
    // right = 180 - left alike. Objects large enough to hold those rows
    // (columns) show that the rule, not the object's edge, ends them.
    const int tall = MakeObject(8, 300, [](int x, int y) { return x + 1 + 16 * (y % 200); });
    const int wide = MakeObject(200, 8, [](int x, int y) { return x % 100 + 1 + 128 * y; });
    const struct {
        int mode, corner, rows;  // rows (columns) drawn
    } cases[] = {{2, 170, 20}, {2, 179, 2}, {2, 180, 0}, {2, 200, 0}, {0, 80, 20}, {0, 89, 2}, {0, 90, 0}, {0, 120, 0}};
    for (const auto& c : cases) {
        PaintBack(kMark);
        const int left = c.mode == 0 ? c.corner : 0, top = c.mode == 2 ? c.corner : 0;
        ASSERT_EQ(ovDraw::PutSmear(20, 10, c.mode, 1000, c.mode == 2 ? tall : wide, left, top, left + 8, top + 8), 1);
        int n = 0;
        const auto shot = Shot();
        if (c.mode == 2) {
            for (int y = 0; y < 360; ++y) n += shot.At(21, y) != kMark;
        } else {
            for (int x = 0; x < 180; ++x) n += shot.At(x, 11) != kMark;
        }
        EXPECT_EQ(n, c.rows) << "mode " << c.mode << " corner " << c.corner;
    }
}

TEST_P(PositionalTest, GlowNoiseCursorWrapsFromTenThousandToZero)
{
    // Entries 9998, 9999 and 0 set to 0, 2 and 1: three single-pixel rays to
    // the right light 30, 28 and 29 points, and the cursor ends at 1.
    const std::uint8_t saved[3] = {ovDraw::NoiseTable[9998], ovDraw::NoiseTable[9999], ovDraw::NoiseTable[0]};
    ovDraw::NoiseTable[9998] = 0;
    ovDraw::NoiseTable[9999] = 2;
    ovDraw::NoiseTable[0] = 1;
    ovDraw::detail::GlowNoiseCursor = 9998;
    const int object = MakeObject(1, 1, [&](int, int) { return P5(0, 0, 31); });
    for (int lit : {30, 28, 29}) {
        PaintBack(0);
        ASSERT_EQ(ovDraw::PutGlow(50, 50, 0, 0, 0, 0x10, 0, object, 0, 0, 1, 1), 1);
        EXPECT_EQ(CountChanged(Shot()), lit);
    }
    EXPECT_EQ(ovDraw::detail::GlowNoiseCursor, 1);
    ovDraw::NoiseTable[9998] = saved[0];
    ovDraw::NoiseTable[9999] = saved[1];
    ovDraw::NoiseTable[0] = saved[2];
}

TEST_P(PositionalTest, LockRulesOfEveryEffect)
{
    const int object = MakeObject(16, 16, [&](int x, int y) { return P5(31 - x, 2 * y % 32, 9); });
    const struct {
        const char* name;
        std::function<int()> call;
    } calls[] = {
        {"PutAlphaRamp", [&] { return ovDraw::PutAlphaRamp(5, 5, 0.5f, 0.5f, 0.5f, 0, 0, 1, object, 0, 0, 16, 16); }},
        {"PutFadeRamp", [&] { return ovDraw::PutFadeRamp(5, 5, 1, 2, 3, 1, 0, 1, object, 0, 0, 16, 16); }},
        {"PutSmooth", [&] { return ovDraw::PutSmooth(5, 5, object, 0, 0, 16, 16); }},
        {"PutBlur", [&] { return ovDraw::PutBlur(5, 5, 3, object, 0, 0, 16, 16); }},
        {"PutDisplace", [&] { return ovDraw::PutDisplace(5, 5, 0.5f, object, 0, 0, 16, 16); }},
        {"PutSmear 0", [&] { return ovDraw::PutSmear(5, 5, 0, 3, object, 0, 0, 16, 16); }},
        {"PutSmear 1", [&] { return ovDraw::PutSmear(5, 5, 1, 3, object, 0, 0, 16, 16); }},
        {"PutSmear 2", [&] { return ovDraw::PutSmear(5, 5, 2, 3, object, 0, 0, 16, 16); }},
        {"PutSmear 3", [&] { return ovDraw::PutSmear(5, 5, 3, 3, object, 0, 0, 16, 16); }},
        {"PutGlow", [&] { return ovDraw::PutGlow(5, 5, 0, 0, 0, 0xFF, 1, object, 0, 0, 16, 16); }},
    };
    for (const auto& c : calls) ovtest::ExpectLockRules(c.name, object, c.call);
}

TEST_P(PositionalTest, SmoothTakesEachNeighbourFromItsOwnPlace)
{
    // One opaque pixel at (2, 1) of a 4 x 3 object: all four neighbours lie
    // inside (the right one in the last column, the lower one in the last
    // row); each destination neighbour has its own blue, so a neighbour read
    // from the wrong place changes the sum: (20 + 1 + 2 + 4 + 8) / 5 = 7.
    const int object = MakeObject(4, 3, [&](int x, int y) { return x == 2 && y == 1 ? P5(10, 31, 20) : std::uint16_t{0}; });
    PaintBack([&](int x, int y) {
        const int blue = x == 61 && y == 21   ? 1
                         : x == 63 && y == 21 ? 2
                         : x == 62 && y == 20 ? 4
                         : x == 62 && y == 22 ? 8
                                              : 16;
        return P5(0, 0, blue);
    });
    ASSERT_EQ(ovDraw::PutSmooth(60, 20, object, 0, 0, 4, 3), 1);
    EXPECT_EQ(Shot().At(62, 21), P5(10 / 5, 31 / 5, (20 + 1 + 2 + 4 + 8) / 5));
}

TEST_P(PositionalTest, SmearLeftWritesOnlyTheDrawnRowsAndTheStrip)
{
    // The object goes on past the source rectangle's right edge.
    const int object = MakeObject(12, 6, [](int x, int y) { return x + 1 + 16 * y; });
    PaintBack(kMark);
    ASSERT_EQ(ovDraw::PutSmear(100, 10, 1, 3, object, 0, 0, 8, 6), 1);
    const auto shot = Shot();
    for (int row = 10; row < 16; ++row) {
        EXPECT_EQ(shot.At(107, row), 8u + 16 * (row - 10)) << row;
        EXPECT_EQ(shot.At(108, row), kMark) << row;
    }
    EXPECT_EQ(shot.At(0, 9), kMark);
    EXPECT_EQ(shot.At(0, 16), kMark);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PositionalTest, testing::Values(ovtest::kRgb565, ovtest::kRgb555),
                         ovtest::LayoutName);

}  // namespace
