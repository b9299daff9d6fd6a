// Back-buffer filters: the fast kernels against the plain ones on random
// pixels and regions (also regions reaching outside the back buffer), and
// the behaviours that catch faults: blur borders and fading, the rising
// blur's moves, noise shifts and the cursor's restart, the zooms' blocks and
// their limit to Buffer's size, the mosaic's edges, far centres and cells,
// and failed locks. At 5-6-5 and 5-5-5.

#include "tests/draw/blend_fixture.h"

#include "draw/effects/filter_kernels.h"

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

INSTANTIATE_TEST_SUITE_P(Layouts, FiltersTest, testing::Values(ovtest::kRgb565, ovtest::kRgb555), ovtest::LayoutName);
