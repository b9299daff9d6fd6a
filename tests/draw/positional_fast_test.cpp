// The fast bodies of the positional blend effects against their plain rules:
// random source and back-buffer pixels (5-5-5 pixels with the unused top bit
// set included), odd sizes, positions partly off the back buffer, source
// rectangles cut on every side and random clip rectangles, at 5-6-5 and
// 5-5-5. Each case is drawn twice from the same back buffer and engine state,
// once with the plain rules and once with the fast bodies, and must give the
// same pixels and leave the same state.

#include "tests/draw/blend_fixture.h"

#include "draw/effects/kernels.h"

#include "draw/effects/positional.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using ovtest::BlendFixture;
namespace hl = ovPlatform::headless;

class PositionalFastTest : public BlendFixture {
protected:
    void SetUp() override
    {
        BlendFixture::SetUp();
        // Objects of odd sizes, about a quarter of their pixels transparent.
        for (const auto& [w, h] : {std::pair{37, 23}, std::pair{1, 9}, std::pair{71, 5}, std::pair{90, 61}}) {
            objects.push_back({MakeObject(w, h, [&](int, int) { return RandomPixel(); }), w, h});
        }
    }
    void TearDown() override
    {
        ovDraw::positional::UseReference(false);
        ovDraw::fast::detail::UseSse2Only(false);
        ovDraw::SetClip(0, 0, 180, 360);
        BlendFixture::TearDown();
    }

    std::uint16_t RandomPixel()
    {
        const std::uint32_t v = rng();
        return (v & 3) == 0 ? 0 : static_cast<std::uint16_t>(v >> 8);
    }
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    struct Object {
        int number, width, height;
    };
    // A random placement: object, position, source rectangle (sometimes past
    // the object's edges) and clip rectangle.
    struct Placement {
        Object o;
        int x, y, left, top, right, bottom;
    };
    Placement RandomPlacement()
    {
        const Object o = objects[static_cast<std::size_t>(Pick(0, static_cast<int>(objects.size()) - 1))];
        Placement p{o, Pick(-40, 190), Pick(-40, 370), Pick(-2, o.width / 2), Pick(-2, o.height / 2), 0, 0};
        p.right = Pick(p.left, o.width + 2);
        p.bottom = Pick(p.top, o.height + 2);
        if (Pick(0, 2) == 0) ovDraw::SetClip(0, 0, 180, 360);
        else ovDraw::SetClip(Pick(-5, 100), Pick(-5, 200), Pick(60, 190), Pick(150, 370));
        return p;
    }

    // Draws call twice from the same back buffer and state (the glow's noise
    // cursor), plain then fast; both must give the same pixels and cursor.
    void ExpectSame(const std::function<int()>& call, const std::string& what)
    {
        PaintBack([&](int, int) { return static_cast<std::uint16_t>(rng()); });
        const hl::Image before = Shot();
        const int cursor = Pick(0, 9999);
        ovDraw::detail::GlowNoiseCursor = cursor;
        ovDraw::positional::UseReference(true);
        const int wantResult = call();
        const hl::Image want = Shot();
        const int wantCursor = ovDraw::detail::GlowNoiseCursor;
        PaintBack([&](int x, int y) { return static_cast<std::uint16_t>(before.At(x, y)); });
        ovDraw::detail::GlowNoiseCursor = cursor;
        ovDraw::positional::UseReference(false);
        ovDraw::fast::detail::UseSse2Only(++cases % 2 == 0);  // every other case without the AVX2 paths
        EXPECT_EQ(call(), wantResult) << what;
        const hl::Image got = Shot();
        for (int y = 0; y < 360; ++y)
            for (int x = 0; x < 180; ++x)
                ASSERT_EQ(got.At(x, y), want.At(x, y)) << what << ": first difference at " << x << ", " << y;
        ASSERT_EQ(ovDraw::detail::GlowNoiseCursor, wantCursor) << what;
    }

    int cases = 0;
    std::mt19937 rng{20261213};
    std::vector<Object> objects;
};

TEST_P(PositionalFastTest, GlowMatchesThePlainRule)
{
    for (int i = 0; i < 150; ++i) {
        const Placement p = RandomPlacement();
        // Shifts mostly small (long rays), sometimes negative or past 15.
        const int shifts[3] = {Pick(-1, 4), Pick(0, 5), Pick(0, 3) == 0 ? 16 : Pick(0, 2)};
        const int directions = Pick(0, 3) == 0 ? 0xFF : Pick(0, 255);
        const int drawSource = Pick(0, 1);
        ExpectSame(
            [&] {
                return ovDraw::PutGlow(p.x, p.y, shifts[0], shifts[1], shifts[2], directions, drawSource, p.o.number,
                                       p.left, p.top, p.right, p.bottom);
            },
            "glow case " + std::to_string(i) + " directions " + std::to_string(directions) + " source " +
                std::to_string(drawSource));
    }
}

TEST_P(PositionalFastTest, BlockBlurMatchesThePlainRule)
{
    for (int i = 0; i < 120; ++i) {
        const Placement p = RandomPlacement();
        const int size = Pick(0, 3) == 0 ? Pick(40, 50) : Pick(-1, 12);
        ExpectSame([&] { return ovDraw::PutBlur(p.x, p.y, size, p.o.number, p.left, p.top, p.right, p.bottom); },
                   "blur case " + std::to_string(i) + " size " + std::to_string(size));
    }
}

TEST_P(PositionalFastTest, RampsMatchThePlainRule)
{
    auto opacity = [&] {
        switch (Pick(0, 7)) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return -3.0f;  // a weight above 1 that takes many steps to reach 0
        case 2: return 1e30f;
        default: return std::uniform_real_distribution<float>(-0.2f, 1.2f)(rng);
        }
    };
    for (int i = 0; i < 160; ++i) {
        const Placement p = RandomPlacement();
        const int vertical = Pick(0, 1), interval = Pick(-2, 9);
        const int start = Pick(0, 5) == 0 ? Pick(65500, 70000) : Pick(-5, 120);
        if (i % 2 == 0) {
            const float o[3] = {opacity(), opacity(), opacity()};
            ExpectSame(
                [&] {
                    return ovDraw::PutAlphaRamp(p.x, p.y, o[0], o[1], o[2], vertical, start, interval, p.o.number,
                                                p.left, p.top, p.right, p.bottom);
                },
                "alpha ramp case " + std::to_string(i));
        } else {
            const int level[3] = {Pick(-5, 40), Pick(0, 31), Pick(0, 31)};
            ExpectSame(
                [&] {
                    return ovDraw::PutFadeRamp(p.x, p.y, level[0], level[1], level[2], vertical, start, interval,
                                               p.o.number, p.left, p.top, p.right, p.bottom);
                },
                "fade ramp case " + std::to_string(i));
        }
    }
}

TEST_P(PositionalFastTest, SmoothMatchesThePlainRule)
{
    for (int i = 0; i < 100; ++i) {
        const Placement p = RandomPlacement();
        ExpectSame([&] { return ovDraw::PutSmooth(p.x, p.y, p.o.number, p.left, p.top, p.right, p.bottom); },
                   "smooth case " + std::to_string(i));
    }
}

TEST_P(PositionalFastTest, DisplaceAndSmearMatchThePlainRules)
{
    for (int i = 0; i < 160; ++i) {
        const Placement p = RandomPlacement();
        if (i % 2 == 0) {
            const float strength = std::uniform_real_distribution<float>(-0.5f, 1.5f)(rng);
            ExpectSame(
                [&] { return ovDraw::PutDisplace(p.x, p.y, strength, p.o.number, p.left, p.top, p.right, p.bottom); },
                "displace case " + std::to_string(i));
        } else {
            const int mode = Pick(0, 4), position = Pick(0, 4) == 0 ? Pick(65530, 70000) : Pick(-3, 100);
            ExpectSame(
                [&] {
                    return ovDraw::PutSmear(p.x, p.y, mode, position, p.o.number, p.left, p.top, p.right, p.bottom);
                },
                "smear case " + std::to_string(i) + " mode " + std::to_string(mode));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PositionalFastTest, testing::Values(ovtest::kRgb565, ovtest::kRgb555),
                         ovtest::LayoutName);

}  // namespace
