// The fast blend kernels give exactly what their plain per-pixel twins give:
// kernel by kernel on random rows of odd widths at odd offsets and pitches,
// and call by call through the frame with random clipping, at 5-6-5 and
// 5-5-5, through the AVX2 and the SSE2 paths.

#include "tests/draw/blend_fixture.h"

#include "draw/effects/blend_kernels.h"
#include "draw/effects/kernels.h"

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using ovDraw::blend::BlendKernels;
using ovDraw::detail::BlendArea;
using ovDraw::detail::PixelTerms;
using ovtest::BlendFixture;

// Adds to the fixture a generator with a fixed seed, so every run draws the same pixels, and a
// pixel mix that includes transparent, all-ones and top-bit-only values.
class BlendKernelsTest : public BlendFixture {
protected:
    // Clears both switches before the base TearDown releases the screen, so a test that stops at a
    // failed ASSERT leaves neither the SSE2-only path nor the reference kernels forced for the
    // next test.
    void TearDown() override
    {
        ovDraw::fast::detail::UseSse2Only(false);
        ovDraw::blend::UseReferenceKernels(false);
        BlendFixture::TearDown();
    }
    std::mt19937 rng{20240};

    // Mostly transparent runs, white, the top bit alone, and anything.
    std::uint16_t RandomPixel()
    {
        // Ten equal picks: 0 and 1 give 0 (transparent), 2 gives 0xFFFF, 3 the top bit alone, 4
        // the layout's white, and 5 to 9 any 16-bit value, so half of the pixels are one of four
        // fixed values.
        std::uniform_int_distribution<int> pick(0, 9);
        std::uniform_int_distribution<int> any(0, 0xFFFF);
        switch (pick(rng)) {
        case 0:
        case 1: return 0;
        case 2: return 0xFFFF;
        case 3: return 0x8000;
        case 4: return L().white;
        default: return static_cast<std::uint16_t>(any(rng));
        }
    }
};

// Each kernel with one set of parameters.
struct KernelCase {
    std::string name;
    std::function<void(const BlendKernels&, const BlendArea&, const PixelTerms&)> run;
};

// Builds one case per kernel and parameter set; each lambda calls the same member on whichever
// kernel set it is handed, so one case drives both the fast and the reference set.
std::vector<KernelCase> KernelCases()
{
    std::vector<KernelCase> cases;
    cases.push_back({"half", [](const BlendKernels& k, const BlendArea& a, const PixelTerms& t) { k.half(a, t); }});
    cases.push_back({"subtract", [](const BlendKernels& k, const BlendArea& a, const PixelTerms& t) { k.subtract(a, t); }});
    cases.push_back({"grey", [](const BlendKernels& k, const BlendArea& a, const PixelTerms& t) { k.grey(a, t); }});
    for (std::uint16_t keep : {0x0000, 0xFFFF, 0xF81F, 0x07E0, 0x7C00}) {
        cases.push_back({"mask " + std::to_string(keep),
                         [keep](const BlendKernels& k, const BlendArea& a, const PixelTerms& t) { k.mask(a, t, keep); }});
    }
    // Drop values cover both ends of the 0 to 31 range and the middle.
    for (int drop : {0, 1, 7, 16, 30, 31}) {
        cases.push_back({"add " + std::to_string(drop),
                         [drop](const BlendKernels& k, const BlendArea& a, const PixelTerms& t) { k.add(a, t, drop); }});
    }
    const int levels[][3] = {{0, 0, 0}, {31, 31, 31}, {1, 16, 30}, {12, 12, 12}, {30, 0, 5}};
    for (const auto& l : levels) {
        const std::string suffix = std::to_string(l[0]) + "," + std::to_string(l[1]) + "," + std::to_string(l[2]);
        const int level[3] = {l[0], l[1], l[2]};
        cases.push_back({"fade " + suffix, [level](const BlendKernels& k, const BlendArea& a, const PixelTerms& t) {
                             k.fade(a, t, level);
                         }});
        cases.push_back({"dark " + suffix, [level](const BlendKernels& k, const BlendArea& a, const PixelTerms& t) {
                             k.dark(a, t, level);
                         }});
    }
    // Alpha and bright also get factors outside 0 to 1, infinity and NaN, so the fast and
    // reference kernels must agree on out-of-range input too; inverse is formed in float as 1 - f
    // before it is captured.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float floats[][3] = {{0.5f, 0.5f, 0.5f}, {0.1f, 0.1f, 0.1f}, {0.0f, 1.0f, 0.3f}, {0.7f, 0.9f, 0.99f},
                               {1e-30f, 0.333333f, 0.6f}, {3.0f, -1.0f, 1e30f}, {inf, nan, -inf}};
    for (const auto& f : floats) {
        const std::string suffix = std::to_string(f[0]) + "," + std::to_string(f[1]) + "," + std::to_string(f[2]);
        const float v[3] = {f[0], f[1], f[2]};
        const float inverse[3] = {1.0f - f[0], 1.0f - f[1], 1.0f - f[2]};
        cases.push_back({"alpha " + suffix, [v, inverse](const BlendKernels& k, const BlendArea& a, const PixelTerms& t) {
                             k.alpha(a, t, v, inverse);
                         }});
        cases.push_back({"bright " + suffix, [v](const BlendKernels& k, const BlendArea& a, const PixelTerms& t) {
                             k.bright(a, t, v);
                         }});
    }
    return cases;
}

TEST_P(BlendKernelsTest, KernelsMatchReferenceOnOddRows)
{
    const PixelTerms terms = PixelTerms::Current();
    ASSERT_NE(terms.layout, PixelTerms::Layout::Other);
    // Widths on both sides of 8 and 16, the numbers of 16-bit pixels in one SSE2 and one AVX2
    // register, make each kernel run full vector steps plus leftover pixels, while widths below 8
    // run leftovers alone.
    const int widths[] = {1, 3, 7, 8, 9, 15, 16, 17, 31, 33, 63, 100, 181};
    const int offsets[] = {0, 1, 3};
    // Each case runs twice, first on the default dispatch and then with SSE2 forced; TearDown
    // undoes the forcing.
    for (bool sse2Only : {false, true}) {
    ovDraw::fast::detail::UseSse2Only(sse2Only);
    for (const KernelCase& kernel : KernelCases()) {
        for (int width : widths) {
            for (int offset : offsets) {
                const int height = 3;
                // Pitches differ from the width and from each other: width 8 at offset 1 gives a
                // source pitch of 14 and a destination pitch of 11, so rows start at unrelated
                // alignments.
                const int srcPitch = width + 5 + offset;
                const int dstPitch = width + 2 * offset + 1;
                // Both buffers keep 8 spare elements past their last row; the source starts at
                // element 2 * offset + 1, always odd, so it never shares the destination's offset.
                std::vector<std::uint16_t> src(static_cast<std::size_t>(srcPitch) * height + 8);
                std::vector<std::uint16_t> dst(static_cast<std::size_t>(dstPitch) * height + 8);
                for (auto& p : src) p = RandomPixel();
                for (auto& p : dst) p = RandomPixel();
                // want begins as an exact copy of dst and the whole vectors are compared, so a
                // write outside the area by either kernel also fails.
                std::vector<std::uint16_t> want = dst;
                const BlendArea fastArea{dst.data() + offset, dstPitch, src.data() + 2 * offset + 1, srcPitch,
                                         width,              height,   0,                           0};
                // The reference area differs only in its destination; both kernels read the same
                // source rows.
                BlendArea referenceArea = fastArea;
                referenceArea.dst = want.data() + offset;
                kernel.run(ovDraw::fast::BlendKernelSet, fastArea, terms);
                kernel.run(ovDraw::reference::BlendKernelSet, referenceArea, terms);
                ASSERT_EQ(dst, want) << kernel.name << " width " << width << " offset " << offset
                                     << (sse2Only ? " SSE2" : "");
            }
        }
    }
    }
}

// Random clipping, placement and source rectangles; each member runs once with the fast and once
// with the reference kernels from the same back buffer, and the two shots must match pixel for
// pixel.
TEST_P(BlendKernelsTest, CallsMatchReferenceWithRandomClipping)
{
    std::uniform_int_distribution<int> size(1, 90);
    std::uniform_int_distribution<int> place(-60, 200);
    std::uniform_int_distribution<int> edge(-10, 100);
    const auto members = ovtest::BlendMembers();
    std::vector<std::uint16_t> back(180 * 360);
    for (int round = 0; round < 12; ++round) {
        // Odd rounds force the SSE2 path, even rounds use the default.
        ovDraw::fast::detail::UseSse2Only(round % 2 == 1);
        // The or with 1 makes the object width odd, from 1 to 91; the height runs from 1 to 31.
        const int w = size(rng) | 1, h = size(rng) / 3 + 1;
        const int object = MakeObject(w, h, [this](int, int) { return RandomPixel(); });
        for (auto& p : back) p = RandomPixel();
        const int clipLeft = edge(rng), clipTop = edge(rng);
        // The clip rectangle may start at -10 and reach past the 180 x 360 display, so the surface
        // edges cut as well as the clip.
        ovDraw::SetClip(clipLeft, clipTop, clipLeft + 1 + size(rng) * 2, clipTop + 1 + size(rng) * 3);
        const int x = place(rng), y = place(rng);
        // edge / 10 truncates toward zero, so left and top fall in -1 to 10: a source rectangle
        // may start before the object or past its edge.
        const int left = edge(rng) / 10, top = edge(rng) / 10;
        const int right = left + size(rng), bottom = top + size(rng) / 2;
        for (const auto& member : members) {
            SCOPED_TRACE(testing::Message() << member.name << " round " << round);
            // The saved back buffer is repainted before each run so the fast and reference results
            // start from identical pixels.
            PaintBack([&](int px, int py) { return back[py * 180 + px]; });
            ovDraw::blend::UseReferenceKernels(false);
            EXPECT_EQ(member.call(x, y, object, left, top, right, bottom), 1);
            const auto fast = Shot().pixels;
            PaintBack([&](int px, int py) { return back[py * 180 + px]; });
            ovDraw::blend::UseReferenceKernels(true);
            EXPECT_EQ(member.call(x, y, object, left, top, right, bottom), 1);
            ASSERT_EQ(fast, Shot().pixels);
        }
        ovDraw::ReleaseObject(object);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, BlendKernelsTest, testing::Values(ovtest::kRgb565, ovtest::kRgb555),
                         ovtest::LayoutName);

}  // namespace
