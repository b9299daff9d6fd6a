// The fast walk of the rotating operations against the plain one: random
// source and back-buffer pixels, every angle, zooms from tiny (whose
// quotients leave int's range) to large, odd rectangles partly off the back
// buffer, rectangles so wide that their rotated coordinates need 64 bits,
// source rectangles reaching past the object, and random clip rectangles, at
// 5-6-5 and 5-5-5; and the warp's fast rows against the plain ones on random
// maps, textures, offsets and positions. Each case is drawn twice from the
// same back buffer and must give the same pixels and result.

#include "tests/draw/blend_fixture.h"

#include "draw/effects/kernels.h"

#include "draw/effects/warp_internal.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace {

using ovtest::BlendFixture;
namespace hl = ovPlatform::headless;

class RotateFastTest : public BlendFixture {
protected:
    void TearDown() override
    {
        ovDraw::warp::UseReference(false);
        ovDraw::fast::detail::UseSse2Only(false);
        ovDraw::SetClip(0, 0, 180, 360);
        BlendFixture::TearDown();
    }
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    float PickZoom()
    {
        switch (Pick(0, 5)) {
        case 0: return std::uniform_real_distribution<float>(-3.0f, 3.0f)(rng);
        case 1: return 1e-9f;  // quotients far outside int
        case 2: return 0.0f;
        case 3: return -1.0f;
        default: return std::uniform_real_distribution<float>(0.2f, 2.5f)(rng);
        }
    }

    void ExpectSame(const std::function<int()>& call, const std::string& what)
    {
        PaintBack([&](int, int) { return static_cast<std::uint16_t>(rng()); });
        const hl::Image before = Shot();
        ovDraw::warp::UseReference(true);
        const int wantResult = call();
        const hl::Image want = Shot();
        PaintBack([&](int x, int y) { return static_cast<std::uint16_t>(before.At(x, y)); });
        ovDraw::warp::UseReference(false);
        ovDraw::fast::detail::UseSse2Only(++cases % 2 == 0);  // every other case without the AVX2 paths
        EXPECT_EQ(call(), wantResult) << what;
        const hl::Image got = Shot();
        for (int y = 0; y < 360; ++y)
            for (int x = 0; x < 180; ++x)
                ASSERT_EQ(got.At(x, y), want.At(x, y)) << what << ": first difference at " << x << ", " << y;
    }

    int cases = 0;
    std::mt19937 rng{77001};
};

TEST_P(RotateFastTest, EveryKindMatchesThePlainWalk)
{
    const int object = MakeObject(41, 29, [&](int, int) {
        const std::uint32_t v = rng();
        return (v & 3) == 0 ? std::uint16_t{0} : static_cast<std::uint16_t>(v >> 8);
    });
    for (int i = 0; i < 150; ++i) {
        // Mostly rectangles around the display; some so wide or tall (the
        // display showing any part of them) that U and V need 64 bits.
        const bool huge = Pick(0, 4) == 0;
        const int w = huge && Pick(0, 1) == 0 ? Pick(10000000, 20000000) : Pick(1, 130);
        const int h = huge && (w < 1000 || Pick(0, 1) == 0) ? Pick(10000000, 20000000) : Pick(1, 130);
        const int left = w > 1000 ? -Pick(0, w) + Pick(0, 150) : Pick(-60, 200);
        const int top = h > 1000 ? -Pick(0, h) + Pick(0, 300) : Pick(-60, 380);
        const int angle = Pick(-400, 800), kind = i % 5;
        const float zoom = PickZoom(), step = PickZoom() / 50;
        const int sl = Pick(-3, 4), st = Pick(-3, 4), sr = 41 - Pick(-3, 4), sb = 29 - Pick(-3, 4);
        if (Pick(0, 2) == 0) ovDraw::SetClip(0, 0, 180, 360);
        else ovDraw::SetClip(Pick(-5, 100), Pick(-5, 200), Pick(60, 190), Pick(150, 370));
        const float tint[3] = {std::uniform_real_distribution<float>(0.0f, 2.0f)(rng), 1.0f, 0.3f};
        ExpectSame(
            [&] {
                switch (kind) {
                case 0: return ovDraw::Rotate(left, top, left + w, top + h, angle, object, sl, st, sr, sb);
                case 1: return ovDraw::RotateTile(left, top, left + w, top + h, angle, object, sl, st, sr, sb);
                case 2: return ovDraw::RotateZoom(left, top, left + w, top + h, angle, zoom, object, sl, st, sr, sb);
                case 3:
                    return ovDraw::RotateZoomTile(left, top, left + w, top + h, angle, zoom, object, sl, st, sr, sb);
                default:
                    return ovDraw::RotatePlane(left, top, left + w, top + h, angle, zoom, step, zoom, -step, tint[0],
                                               tint[1], tint[2], object, sl, st, sr, sb);
                }
            },
            "case " + std::to_string(i) + " kind " + std::to_string(kind) + " angle " + std::to_string(angle) +
                " zoom " + std::to_string(zoom));
    }
}

TEST_P(RotateFastTest, WarpMatchesThePlainRows)
{
    // Objects larger than, equal to and smaller than the textures.
    const int objects[3] = {MakeObject(97, 83, [&](int, int) { return static_cast<std::uint16_t>(rng()); }),
                            MakeObject(40, 33, [&](int, int) { return static_cast<std::uint16_t>(rng()); }),
                            MakeObject(13, 90, [&](int, int) { return static_cast<std::uint16_t>(rng()); })};
    for (int i = 0; i < 60; ++i) {
        const int tw = Pick(0, 2) == 0 ? 40 : Pick(1, 97), th = Pick(0, 2) == 0 ? 33 : Pick(1, 83);
        ovDraw::MakeWarpMap(tw, th, Pick(1, 250), Pick(1, 400), Pick(0, 3) == 0 ? -1 : Pick(-20, 200), -1,
                            Pick(-1, 12), Pick(0, 4), Pick(0, 6), Pick(0, 5));
        const int object = objects[i % 3], x = Pick(-120, 170), y = Pick(-200, 350);
        const int uo = Pick(0, 3) == 0 ? Pick(-2000000000, 2000000000) : Pick(-300, 300), vo = Pick(-300, 300);
        ExpectSame([&] { return ovDraw::PutWarp(x, y, uo, vo, object); }, "warp case " + std::to_string(i));
    }
}

TEST_P(RotateFastTest, RippleMatchesThePlainWalk)
{
    const int object = MakeObject(97, 83, [&](int, int) { return static_cast<std::uint16_t>(rng()); });
    auto pickScale = [&] {
        switch (Pick(0, 6)) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return -1.5f;
        case 2: return 1e10f;
        default: return std::uniform_real_distribution<float>(0.3f, 2.5f)(rng);
        }
    };
    for (int i = 0; i < 120; ++i) {
        // Amplitudes and frequencies up to far beyond a picture's (the approximate
        // cosine gives up past 10^6), steps of 1 to 4.
        const int amplitude = Pick(0, 5) == 0 ? Pick(-2000000000, 2000000000) : Pick(-40, 40);
        const int frequency = Pick(0, 5) == 0 ? Pick(-2000000000, 2000000000) : Pick(-30, 30);
        const int step = Pick(0, 4) == 0 ? Pick(-1, 4) : 1;
        const float scale = pickScale(), shear = std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng);
        const int x = Pick(-60, 150), y = Pick(-60, 330), left = Pick(-3, 30), top = Pick(-3, 30);
        const int right = Pick(left, 100), bottom = Pick(top, 86);
        if (Pick(0, 2) == 0) ovDraw::SetClip(0, 0, 180, 360);
        else ovDraw::SetClip(Pick(-5, 100), Pick(-5, 200), Pick(60, 190), Pick(150, 370));
        ExpectSame(
            [&] {
                return ovDraw::PutRipple(x, y, amplitude, frequency, step, scale, shear, object, left, top, right,
                                         bottom);
            },
            "ripple case " + std::to_string(i) + " amplitude " + std::to_string(amplitude) + " frequency " +
                std::to_string(frequency));
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, RotateFastTest, testing::Values(ovtest::kRgb565, ovtest::kRgb555),
                         ovtest::LayoutName);

}  // namespace
