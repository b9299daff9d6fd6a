// Back-buffer filters: the fast kernels against the plain ones on random
// pixels and regions (also regions reaching outside the back buffer), and
// the behaviours that catch faults: blur borders and fading, the rising
// blur's moves, noise shifts and the cursor's restart, the zooms' blocks and
// their limit to Buffer's size, the mosaic's edges, far centres and cells,
// and failed locks. At 5-6-5 and 5-5-5.

#include "tests/draw/blend_fixture.h"

#include "draw/effects/filter_kernels.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace hl = ovPlatform::headless;
namespace filter = ovDraw::filter;
using ovtest::BlendFixture;

class FiltersTest : public BlendFixture {
protected:
    void TearDown() override
    {
        filter::UseReferenceKernels(false);
        BlendFixture::TearDown();
    }

    static void PaintSurface(IDirectDrawSurface* s, const std::function<std::uint16_t(int, int)>& pixel)
    {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(desc);
        ASSERT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        for (int y = 0; y < static_cast<int>(desc.dwHeight); ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch);
            for (int x = 0; x < static_cast<int>(desc.dwWidth); ++x) row[x] = pixel(x, y);
        }
        s->Unlock(desc.lpSurface);
    }
    static IDirectDrawSurface* Buffer() { return ovDraw::Objects[ovDraw::OBJECT_BUFFER].surface; }

    std::uint16_t Pack5(unsigned r, unsigned g, unsigned b) const
    {
        return static_cast<std::uint16_t>((r << L().redShift5) | (g << L().greenShift5) | b);
    }
    // The 5-bit component ch (0 red, 1 green, 2 blue) of a raw pixel.
    unsigned Part5(std::uint32_t pixel, int ch) const
    {
        const int shift = ch == 0 ? L().redShift5 : ch == 1 ? L().greenShift5 : 0;
        return (pixel >> shift) & 31u;
    }
    // The four-neighbour average of the rule: each component's sum >> 2.
    std::uint16_t Average(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) const
    {
        unsigned out[3];
        for (int ch = 0; ch < 3; ++ch) out[ch] = (Part5(a, ch) + Part5(b, ch) + Part5(c, ch) + Part5(d, ch)) >> 2;
        return Pack5(out[0], out[1], out[2]);
    }
    // A NoiseTable position holding value, from 100 on.
    static int NoisePositionOf(int value)
    {
        int k = 100;
        while (ovDraw::NoiseTable[k] != value) ++k;
        return k;
    }
};

struct FilterCall {
    std::string name;
    std::function<int()> call;
};

}  // namespace

// Each filter with random arguments, drawn twice from the same back buffer,
// Buffer, noise states and random seed: once with the reference kernels,
// once with the fast ones.
TEST_P(FiltersTest, FastKernelsMatchTheReference)
{
    std::mt19937 rng(4404);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 60; ++round) {
        const int x = pick(-40, 190), y = pick(-40, 370), w = pick(-2, 200), h = pick(-2, 200);
        const int f0 = pick(0, 1), f1 = pick(0, 1), f2 = pick(0, 1), shift = pick(-2, 17);
        const int radius = pick(-5, 220), cell = pick(-1, 17), dotted = pick(0, 1);
        const std::vector<FilterCall> calls = {
            {"Blur", [=] { return ovDraw::Blur(x, y, w, h); }},
            {"BlurFade", [=] { return ovDraw::BlurFade(f0, f1, f2, x, y, w, h); }},
            {"BlurRise", [=] { return ovDraw::BlurRise(x, y, w, h); }},
            {"BlurRiseFade", [=] { return ovDraw::BlurRiseFade(f0, f1, f2, x, y, w, h); }},
            {"Noise", [=] { return ovDraw::Noise(shift, x, y, w, h); }},
            {"NoiseRgb", [=] { return ovDraw::NoiseRgb(f0, f1, f2, shift, x, y, w, h); }},
            {"Zoom2", [=] { return ovDraw::Zoom2(x, y, w, h, dotted); }},
            {"Zoom4", [=] { return ovDraw::Zoom4(x, y, w, h, dotted); }},
            {"Mosaic", [=] { return ovDraw::Mosaic(x, y, radius, cell); }},
        };
        const std::uint32_t seed = rng();
        // Mostly smooth pixels (so blurs and noise act on something like a picture), some noise.
        const int cursor = pick(9700, 9999);
        const int counter = pick(0, 2);
        for (const FilterCall& c : calls) {
            std::vector<hl::Image> shots;
            std::vector<filter::NoiseState> states;
            for (bool reference : {true, false}) {
                std::mt19937 pixels(seed);
                PaintSurface(ovDraw::BackBuffer, [&](int px, int py) {
                    return pixels() % 4 == 0 ? static_cast<std::uint16_t>(pixels()) : static_cast<std::uint16_t>(px * 97 + py * 13);
                });
                PaintSurface(Buffer(), [&](int, int) { return static_cast<std::uint16_t>(pixels()); });
                for (filter::NoiseState* s : {&filter::BlurRiseNoise, &filter::BlurRiseFadeNoise, &filter::NoiseNoise,
                                              &filter::NoiseRgbNoise})
                    *s = filter::NoiseState{cursor, counter};
                ovSystem::SeedRandom(seed);
                filter::UseReferenceKernels(reference);
                ASSERT_EQ(c.call(), 1) << c.name;
                shots.push_back(Shot());
                states.push_back(c.name == "BlurRise"       ? filter::BlurRiseNoise
                                 : c.name == "BlurRiseFade" ? filter::BlurRiseFadeNoise
                                 : c.name == "Noise"        ? filter::NoiseNoise
                                                            : filter::NoiseRgbNoise);
            }
            ASSERT_EQ(shots[0].pixels, shots[1].pixels) << c.name << " round " << round;
            EXPECT_EQ(states[0].cursor, states[1].cursor) << c.name;
            EXPECT_EQ(states[0].counter, states[1].counter) << c.name;
        }
    }
}

TEST_P(FiltersTest, BlursKeepTheirBorderAndFade)
{
    const std::uint16_t grey = Pack5(20, 21, 22) | (L().depth == 16 ? 0x20 : 0);  // low green bit set on 5-6-5
    PaintBack(grey);
    EXPECT_EQ(ovDraw::Blur(10, 10, 2, 40), 1);
    EXPECT_EQ(ovDraw::Blur(10, 10, 40, 2), 1);
    EXPECT_EQ(Shot().At(10, 10), grey);
    EXPECT_EQ(Shot().At(11, 11), grey);
    // A uniform region: only the interior is rewritten, in 5-bit precision.
    EXPECT_EQ(ovDraw::Blur(10, 10, 5, 5), 1);
    EXPECT_EQ(Shot().At(10, 12), grey);
    EXPECT_EQ(Shot().At(12, 14), grey);
    EXPECT_EQ(Shot().At(12, 12), Pack5(20, 21, 22));
    // Red alone fades: 1 below the average, and lower with each call.
    PaintBack(grey);
    ovDraw::BlurFade(1, 0, 0, 10, 10, 5, 5);
    EXPECT_EQ(Shot().At(11, 11), Pack5(19, 21, 22));
    for (int i = 0; i < 10; ++i) ovDraw::BlurFade(1, 0, 0, 10, 10, 5, 5);
    const std::uint16_t centre = static_cast<std::uint16_t>(Shot().At(12, 12));
    EXPECT_LT((centre >> L().redShift5) & 31, 17u);
    EXPECT_EQ(centre & ~(31u << L().redShift5), Pack5(0, 21, 22));
    EXPECT_EQ(Shot().At(10, 12), grey);
}

TEST_P(FiltersTest, RisingBlurMovesThePixelBelowWhereTheNoiseAllows)
{
    PaintBack([](int x, int y) { return static_cast<std::uint16_t>(x * 31 + y * 1021); });
    int low = 0;
    while (ovDraw::NoiseTable[low] > 1) ++low;
    filter::BlurRiseNoise = filter::NoiseState{low, 0};
    const hl::Image before = Shot();
    EXPECT_EQ(ovDraw::BlurRise(20, 30, 3, 3), 1);
    EXPECT_EQ(Shot().At(21, 31), before.At(21, 32));
    EXPECT_EQ(filter::BlurRiseNoise.cursor, low + 1);
    EXPECT_EQ(filter::BlurRiseNoise.counter, 0);
    // At the bottom the region is cut so the row below stays inside.
    EXPECT_EQ(ovDraw::BlurRise(0, 350, 180, 100), 1);
    EXPECT_EQ(ovDraw::BlurRiseFade(1, 1, 1, -100, -100, 100000, 100000), 1);
}

TEST_P(FiltersTest, NoiseShifts)
{
    const std::uint16_t white = L().white;
    PaintBack(white);
    EXPECT_EQ(ovDraw::Noise(3, 0, 0, 50, 50), 1);
    EXPECT_EQ(Shot().At(7, 7), Pack5(31, 31, 31));

    // A shift below 0 counts as 0; 16 and more add nothing; the cursor moves
    // one step per pixel either way.
    struct Case {
        int shift, same;
    } cases[] = {{-1, 0}, {-40, 0}, {16, 99}, {40, 99}};
    const std::uint16_t dark = Pack5(3, 4, 5);
    for (const Case& c : cases) {
        PaintBack(dark);
        filter::NoiseNoise = filter::NoiseState{100, 0};
        ovDraw::Noise(c.same == 99 ? 0 : c.same, 0, 0, 40, 1);
        const hl::Image expected = Shot();
        PaintBack(dark);
        filter::NoiseNoise = filter::NoiseState{100, 0};
        EXPECT_EQ(ovDraw::Noise(c.shift, 0, 0, 40, 1), 1);
        EXPECT_EQ(filter::NoiseNoise.cursor, 140) << c.shift;
        if (c.same == 99) {
            for (int x = 0; x < 40; ++x) EXPECT_EQ(Shot().At(x, 0), dark) << c.shift;
        } else {
            EXPECT_EQ(Shot().pixels, expected.pixels) << c.shift;
        }
    }
    // Add flags all 0: nothing added, but rewritten in 5-bit precision.
    PaintBack(white);
    ovDraw::NoiseRgb(0, 0, 0, 2, 0, 0, 10, 10);
    EXPECT_EQ(Shot().At(5, 5), Pack5(31, 31, 31));

    // At the table's end the cursor restarts at Random() % 1000.
    filter::NoiseNoise = filter::NoiseState{9999, 0};
    ovSystem::SeedRandom(77);
    const int restart = ovSystem::Random() % 1000;
    ovSystem::SeedRandom(77);
    ovDraw::Noise(0, 0, 0, 3, 1);
    EXPECT_EQ(filter::NoiseNoise.cursor, restart + 2);
}

TEST_P(FiltersTest, ZoomsDrawBlocksAndStayInsideBuffer)
{
    PaintBack([](int x, int y) { return static_cast<std::uint16_t>(1 + x + y * 180); });
    const hl::Image before = Shot();
    EXPECT_EQ(ovDraw::Zoom2(20, 30, 10, 10, 0), 1);
    for (int v = 0; v < 20; ++v)
        for (int u = 0; u < 20; ++u) ASSERT_EQ(Shot().At(20 + u, 30 + v), before.At(20 + u / 2, 30 + v / 2)) << u << "," << v;
    EXPECT_EQ(Shot().At(40, 30), before.At(40, 30));

    // Dotted 4x: the top-left 2 x 2 of each cell; the rest is Buffer's old pixels.
    PaintBack([](int x, int y) { return static_cast<std::uint16_t>(1 + x + y * 180); });
    PaintSurface(Buffer(), [](int, int) { return 0x1234; });
    EXPECT_EQ(ovDraw::Zoom4(0, 0, 5, 5, 1), 1);
    EXPECT_EQ(Shot().At(5, 4), before.At(1, 1));
    EXPECT_EQ(Shot().At(6, 6), 0x1234);
    EXPECT_EQ(Shot().At(4, 7), 0x1234);

    // A region wider than Buffer / 2: cut to what Buffer holds (90 x 180).
    PaintBack([](int x, int y) { return static_cast<std::uint16_t>(1 + x + y * 180); });
    EXPECT_EQ(ovDraw::Zoom2(0, 0, 180, 360, 0), 1);
    EXPECT_EQ(Shot().At(179, 359), before.At(89, 179));
    PaintBack([](int x, int y) { return static_cast<std::uint16_t>(1 + x + y * 180); });
    EXPECT_EQ(ovDraw::Zoom4(-1000, -1000, 100000, 100000, 0), 1);
    EXPECT_EQ(Shot().At(179, 359), before.At(44, 89));
}

TEST_P(FiltersTest, MosaicEdgesCellsAndFarCentres)
{
    const auto picture = [](int x, int y) { return static_cast<std::uint16_t>(1 + x * 7 + y * 1300); };
    PaintBack(picture);
    const hl::Image before = Shot();
    for (int cell : {0, -3, 1}) {
        EXPECT_EQ(ovDraw::Mosaic(90, 90, 40, cell), 1) << cell;
        EXPECT_EQ(Shot().pixels, before.pixels) << cell;
    }
    // Near the left edge the cells start at column 0.
    EXPECT_EQ(ovDraw::Mosaic(5, 100, 20, 4), 1);
    EXPECT_EQ(Shot().At(3, 101), before.At(0, 100));   // cell from (0, 80 + 4 * 5)
    EXPECT_EQ(Shot().At(4, 101), before.At(4, 100));
    EXPECT_EQ(Shot().At(30, 100), before.At(30, 100)); // outside the disc

    // A centre far left with a radius reaching in: squares in 64 bits.
    PaintBack(picture);
    EXPECT_EQ(ovDraw::Mosaic(-100000, 100, 100100, 1000), 1);
    EXPECT_EQ(Shot().At(50, 100), before.At(0, 0));     // one cell, from the display's corner
    EXPECT_EQ(Shot().At(150, 100), before.At(150, 100)); // 100150 from the centre: outside
}

TEST_P(FiltersTest, FailedLocksReturnZero)
{
    PaintBack(0x1111);
    // Only Buffer can be locked: the zoom's second lock fails, and Buffer is
    // given back (a DC can be had again).
    hl::LoseAllSurfaces();
    ASSERT_EQ(Buffer()->Restore(), DD_OK);
    EXPECT_EQ(ovDraw::Zoom2(0, 0, 10, 10, 0), 0);
    HDC dc = nullptr;
    EXPECT_EQ(Buffer()->GetDC(&dc), DD_OK);
    Buffer()->ReleaseDC(dc);
    EXPECT_EQ(ovDraw::Blur(0, 0, 10, 10), 0);
    EXPECT_EQ(ovDraw::BlurRise(0, 0, 10, 10), 0);
    EXPECT_EQ(ovDraw::Noise(1, 0, 0, 10, 10), 0);
    EXPECT_EQ(ovDraw::Mosaic(50, 50, 10, 3), 0);
    EXPECT_EQ(Shot().At(5, 5), 0x1111);
}

// With no display (before Screen or after ReleaseScreen) there is no back
// buffer to work on: every filter returns 0.
TEST_P(FiltersTest, WithoutADisplayEveryFilterReturnsZero)
{
    const std::vector<FilterCall> calls = {
        {"Blur", [] { return ovDraw::Blur(0, 0, 10, 10); }},
        {"BlurFade", [] { return ovDraw::BlurFade(1, 1, 1, 0, 0, 10, 10); }},
        {"BlurRise", [] { return ovDraw::BlurRise(0, 0, 10, 10); }},
        {"BlurRiseFade", [] { return ovDraw::BlurRiseFade(1, 1, 1, 0, 0, 10, 10); }},
        {"Zoom2", [] { return ovDraw::Zoom2(0, 0, 10, 10, 0); }},
        {"Zoom4", [] { return ovDraw::Zoom4(0, 0, 10, 10, 1); }},
        {"Mosaic", [] { return ovDraw::Mosaic(50, 50, 10, 3); }},
        {"Mosaic cell 0", [] { return ovDraw::Mosaic(50, 50, 10, 0); }},
        {"Noise", [] { return ovDraw::Noise(1, 0, 0, 10, 10); }},
        {"NoiseRgb", [] { return ovDraw::NoiseRgb(1, 0, 1, 1, 0, 0, 10, 10); }},
    };
    for (const FilterCall& c : calls) EXPECT_EQ(c.call(), 1) << c.name;
    ovDraw::ReleaseScreen();
    for (const FilterCall& c : calls) EXPECT_EQ(c.call(), 0) << c.name << " after ReleaseScreen";
}

// Each add flag brightens its own channel only, by NoiseTable's entries in
// order (row by row) << shift, kept at 31; any non-zero flag counts as set.
TEST_P(FiltersTest, NoiseRgbAddsToEachFlaggedChannelOnly)
{
    struct Case {
        int add[3];
    } cases[] = {{{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}, {{0, -7, 2}}, {{1, 1, 1}}};
    const unsigned base[3] = {10, 16, 24};  // 16 + 16 and 24 + 8 reach 32 exactly: kept at 31
    const int start = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.add[0] << "," << c.add[1] << "," << c.add[2]);
        PaintBack(static_cast<std::uint16_t>(Pack5(base[0], base[1], base[2]) | (L().depth == 16 ? 0x20 : 0)));
        filter::NoiseRgbNoise = filter::NoiseState{start, 0};
        ASSERT_EQ(ovDraw::NoiseRgb(c.add[0], c.add[1], c.add[2], 3, 30, 40, 6, 2), 1);
        const hl::Image shot = Shot();
        for (int i = 0; i < 12; ++i) {
            const unsigned n = ovDraw::NoiseTable[start + i] << 3;
            unsigned want[3];
            for (int ch = 0; ch < 3; ++ch) want[ch] = c.add[ch] != 0 ? std::min(31u, base[ch] + n) : base[ch];
            EXPECT_EQ(shot.At(30 + i % 6, 40 + i / 6), Pack5(want[0], want[1], want[2])) << "pixel " << i;
        }
        EXPECT_EQ(filter::NoiseRgbNoise.cursor, start + 12);
    }
}

// BlurRise, BlurRiseFade, Noise and NoiseRgb each move their own noise
// cursor (and the blurs their own counter) and no other.
TEST_P(FiltersTest, EachFilterHasItsOwnNoiseState)
{
    PaintBack([](int x, int y) { return static_cast<std::uint16_t>(x * 31 + y * 1021); });
    filter::NoiseState* states[4] = {&filter::BlurRiseNoise, &filter::BlurRiseFadeNoise, &filter::NoiseNoise,
                                     &filter::NoiseRgbNoise};
    const filter::NoiseState start[4] = {{100, 0}, {2000, 1}, {3000, 0}, {4000, 0}};
    // The rising blur's counter and cursor over its (w - 2) x (h - 2) positions.
    const auto rise = [](filter::NoiseState s, int positions) {
        for (int i = 0; i < positions; ++i)
            if (++s.counter >= ovDraw::NoiseTable[s.cursor]) {
                s.counter = 0;
                ++s.cursor;
            }
        return s;
    };
    const std::vector<FilterCall> calls = {
        {"BlurRise", [] { return ovDraw::BlurRise(10, 10, 7, 5); }},
        {"BlurRiseFade", [] { return ovDraw::BlurRiseFade(1, 0, 1, 10, 10, 7, 5); }},
        {"Noise", [] { return ovDraw::Noise(1, 10, 10, 7, 5); }},
        {"NoiseRgb", [] { return ovDraw::NoiseRgb(1, 1, 0, 1, 10, 10, 7, 5); }},
    };
    for (int own = 0; own < 4; ++own) {
        for (int k = 0; k < 4; ++k) *states[k] = start[k];
        ASSERT_EQ(calls[own].call(), 1) << calls[own].name;
        const filter::NoiseState want = own < 2 ? rise(start[own], 5 * 3) : filter::NoiseState{start[own].cursor + 35, 0};
        for (int k = 0; k < 4; ++k) {
            const filter::NoiseState expected = k == own ? want : start[k];
            EXPECT_EQ(states[k]->cursor, expected.cursor) << calls[own].name << " state " << k;
            EXPECT_EQ(states[k]->counter, expected.counter) << calls[own].name << " state " << k;
        }
    }
}

// The four-neighbour averages round down: component sums of 4k + 3 give k.
// Blur works in place (its left and upper neighbours already new); the
// rising blur averages the pixel below's sides, itself and two rows down.
TEST_P(FiltersTest, FourNeighbourAveragesAreFloored)
{
    // Sums 3, 123 and 11: floored 0, 30 and 2 (rounded they would be 1, 31, 3).
    const std::uint16_t a = Pack5(1, 31, 2), b = Pack5(1, 31, 3), c = Pack5(1, 31, 3), d = Pack5(0, 30, 3);
    ASSERT_EQ(Average(a, b, c, d), Pack5(0, 30, 2));
    const std::uint16_t other = Pack5(9, 4, 17);
    // Blur on a 4 x 3 region at (20, 30): interior pixels (21, 31) and (22, 31).
    PaintBack(other);
    const auto put = [](int x, int y, std::uint16_t v) { ovDraw::FillRect(x, y, x + 1, y + 1, v); };
    put(20, 31, a);
    put(22, 31, b);
    put(21, 30, c);
    put(21, 32, d);
    ASSERT_EQ(ovDraw::Blur(20, 30, 4, 3), 1);
    const std::uint16_t first = Pack5(0, 30, 2);
    EXPECT_EQ(Shot().At(21, 31), first);
    EXPECT_EQ(Shot().At(22, 31), Average(first, other, other, other));
    // Faded: each component above 0 one lower.
    PaintBack(other);
    put(20, 31, a);
    put(22, 31, b);
    put(21, 30, c);
    put(21, 32, d);
    ASSERT_EQ(ovDraw::BlurFade(1, 1, 1, 20, 30, 3, 3), 1);
    EXPECT_EQ(Shot().At(21, 31), Pack5(0, 29, 1));
    // A component of 1 fades to 0; one without its flag stays.
    PaintBack(Pack5(1, 1, 1));
    ASSERT_EQ(ovDraw::BlurFade(1, 0, 1, 20, 30, 3, 3), 1);
    EXPECT_EQ(Shot().At(21, 31), Pack5(0, 1, 0));

    // The rising blur where the noise says blur (an entry of 2, counter 0).
    for (int fade : {0, 1}) {
        PaintBack(other);
        put(40, 51, a);  // B(c - 1, r + 1)
        put(42, 51, b);  // B(c + 1, r + 1)
        put(41, 50, c);  // B(c, r)
        put(41, 52, d);  // B(c, r + 2), the row below the region
        filter::NoiseState& state = fade ? filter::BlurRiseFadeNoise : filter::BlurRiseNoise;
        state = filter::NoiseState{NoisePositionOf(2), 0};
        ASSERT_EQ(fade ? ovDraw::BlurRiseFade(0, 1, 0, 40, 49, 3, 3) : ovDraw::BlurRise(40, 49, 3, 3), 1);
        EXPECT_EQ(Shot().At(41, 50), fade ? Pack5(0, 29, 2) : Pack5(0, 30, 2)) << fade;
        EXPECT_EQ(state.counter, 1);
    }
    // Where the noise says move (an entry of 0), the pixel below moves up
    // as it is: not averaged, not faded, not cut to 5 bits.
    const std::uint16_t below = static_cast<std::uint16_t>(Pack5(7, 8, 9) | (L().depth == 16 ? 0x20 : 0));
    PaintBack(other);
    put(41, 51, below);
    filter::BlurRiseFadeNoise = filter::NoiseState{NoisePositionOf(0), 0};
    ASSERT_EQ(ovDraw::BlurRiseFade(1, 1, 1, 40, 49, 3, 3), 1);
    EXPECT_EQ(Shot().At(41, 50), below);
}

// Dotted: only the top-left pixel (2x) or 2 x 2 (4x) of each block is the
// region's pixel; the rest of the block is what Buffer held. Undotted: all of it.
TEST_P(FiltersTest, ZoomBlocksDottedAndFull)
{
    const auto picture = [](int x, int y) { return static_cast<std::uint16_t>(1 + x + y * 180); };
    const auto old = [](int x, int y) { return static_cast<std::uint16_t>(0x8000 | (x * 7 + y * 131)); };
    struct Case {
        int factor, dotted, painted;
    } cases[] = {{2, 1, 1}, {2, 5, 1}, {4, 1, 2}, {4, -1, 2}, {2, 0, 2}, {4, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << " dotted " << c.dotted);
        PaintBack(picture);
        PaintSurface(Buffer(), old);
        const int x = 30, y = 40, w = 5, h = 3;
        ASSERT_EQ(c.factor == 2 ? ovDraw::Zoom2(x, y, w, h, c.dotted) : ovDraw::Zoom4(x, y, w, h, c.dotted), 1);
        const hl::Image shot = Shot();
        for (int v = 0; v < c.factor * h; ++v)
            for (int u = 0; u < c.factor * w; ++u) {
                const bool region = u % c.factor < c.painted && v % c.factor < c.painted;
                const std::uint16_t want = region ? picture(x + u / c.factor, y + v / c.factor) : old(u, v);
                ASSERT_EQ(shot.At(x + u, y + v), want) << u << "," << v;
            }
        EXPECT_EQ(shot.At(x + c.factor * w, y), picture(x + c.factor * w, y));
        EXPECT_EQ(shot.At(x, y + c.factor * h), picture(x, y + c.factor * h));
    }
}

// Cells that reach the display's last column or row are cut there but
// still drawn, down to a cell of one column or row.
TEST_P(FiltersTest, MosaicCellsReachTheDisplaysLastColumnAndRow)
{
    const auto picture = [](int x, int y) { return static_cast<std::uint16_t>(1 + x * 7 + y * 1300); };
    struct Case {
        int x, y, radius, cell;
        POINT probe, sample;  // a pixel of the cut cell and the cell's top-left pixel
    } cases[] = {
        // Columns from 139 in steps of 3: the last cell, from 178, is cut to 2 columns.
        {170, 100, 31, 3, {179, 100}, {178, 99}},
        // Columns from 139 in steps of 4: the last cell is column 179 alone.
        {170, 100, 31, 4, {179, 98}, {179, 97}},
        // Rows from 319 in steps of 3: the last cell, from 358, is cut to 2 rows.
        {90, 350, 31, 3, {91, 359}, {89, 358}},
        // Rows from 319 in steps of 4: the last cell is row 359 alone.
        {90, 350, 31, 4, {92, 359}, {91, 359}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y << " cell " << c.cell);
        PaintBack(picture);
        ASSERT_EQ(ovDraw::Mosaic(c.x, c.y, c.radius, c.cell), 1);
        EXPECT_EQ(Shot().At(c.probe.x, c.probe.y), picture(c.sample.x, c.sample.y));
    }
    // The disc is trunc(sqrt(px^2 + py^2)) < radius: with radius 5 and cells
    // of 2 from (-5, -5), (4, 2) at 4.47 takes its cell's (3, 1), while
    // (4, 3) at exactly 5 keeps its own pixel.
    PaintBack(picture);
    ASSERT_EQ(ovDraw::Mosaic(50, 60, 5, 2), 1);
    EXPECT_EQ(Shot().At(54, 62), picture(53, 61));
    EXPECT_EQ(Shot().At(54, 63), picture(54, 63));
    EXPECT_EQ(Shot().At(53, 64), picture(53, 64));  // (3, 4), also at 5
}

INSTANTIATE_TEST_SUITE_P(Layouts, FiltersTest, testing::Values(ovtest::kRgb565, ovtest::kRgb555), ovtest::LayoutName);
