// The blend effects on a 180 x 360 display at 5-6-5 and at 5-5-5: the
// frame's clipping and its limits at the surfaces' edges, failed locks and
// missing surfaces, transparency in every effect, known results, 5-bit
// precision, out-of-range arguments, and a display that is not 16-bit.

#include "tests/draw/blend_fixture.h"

#include "draw/text/text.h"
#include "sound/sound.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace {

using ovtest::BlendFixture;
using ovtest::BlendMembers;
using ovtest::Layout16;
namespace hl = ovPlatform::headless;

// Adds nothing to the fixture: each test below runs at 5-6-5 and at 5-5-5.
class BlendTest : public BlendFixture {};

constexpr std::uint16_t kMark = 0x1111;  // what the back buffer held before a call

// PutMask keeping every channel is a keyed copy: the source pixel itself.
int Copy(int x, int y, int object, int left, int top, int right, int bottom)
{
    // With every flag set the written pixel is the source pixel, so a shot shows exactly which
    // source pixel landed where.
    return ovDraw::PutMask(x, y, 1, 1, 1, object, left, top, right, bottom);
}

// Pixel (x, y) of the 10 x 4 test object: never 0, below 0x400 in both layouts.
std::uint16_t Cell(int x, int y) { return static_cast<std::uint16_t>((y << 8) | (x + 1)); }

// Counts pixels of the whole 180 x 360 shot that differ from before, so writes outside the clip or
// the object's area are counted too.
int CountChanged(const hl::Image& shot, std::uint16_t before)
{
    int n = 0;
    for (std::uint32_t p : shot.pixels) n += p != before;
    return n;
}

// The 10 x 4 object against the clip (20, 30) to (120, 200), right and bottom exclusive: at x 115
// only columns 115 to 119 remain, 5 x 4 = 20 pixels; at x 15 drawing starts at 20 with source
// column 5, again 20 pixels.
TEST_P(BlendTest, ClipsAgainstTheClipRectangle)
{
    const int object = MakeObject(10, 4, Cell);
    // Set once; every case below is drawn against this same clip.
    ovDraw::SetClip(20, 30, 120, 200);
    struct Case {
        int x, y;
        int drawn;                  // pixels changed
        int firstX, firstY;         // first changed destination pixel
        int sourceX, sourceY;       // the source pixel that lands there
    };
    const Case cases[] = {
        {50, 50, 40, 50, 50, 0, 0},   // inside
        {115, 50, 20, 115, 50, 0, 0}, // five columns left before clip right
        {15, 50, 20, 20, 50, 5, 0},   // clip left - 5: drawing starts at clip left with source column 5
        {50, 28, 20, 50, 30, 0, 2},   // clip top - 2: source row 2 at clip top
        {50, 198, 20, 50, 198, 0, 0}, // two rows before clip bottom
        {120, 50, 0, 0, 0, 0, 0},     // at clip right: width 0
        {121, 50, 0, 0, 0, 0, 0},     // clip right + 1
        {50, 200, 0, 0, 0, 0, 0},     // at clip bottom
        {5, 50, 0, 0, 0, 0, 0},       // wholly left of the clip
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
        // kMark fills the clip's outside too, so any stray write shows in the count.
        PaintBack(kMark);
        EXPECT_EQ(Copy(c.x, c.y, object, 0, 0, 10, 4), 1);
        const auto shot = Shot();
        EXPECT_EQ(CountChanged(shot, kMark), c.drawn);
        // The pixels left of and above the first changed one must still hold kMark, which shows
        // that (firstX, firstY) is the drawn area's top-left corner.
        if (c.drawn > 0) {
            EXPECT_EQ(shot.At(c.firstX, c.firstY), Cell(c.sourceX, c.sourceY));
            EXPECT_EQ(shot.At(c.firstX - 1, c.firstY), kMark);
            EXPECT_EQ(shot.At(c.firstX, c.firstY - 1), kMark);
        }
    }
}

// Holding the object's device context makes any lock of it fail, so the return value shows whether
// a call tried to lock: 0 means it did, 1 means it stopped before locking.
TEST_P(BlendTest, LocksEvenForAnEmptyWidthButNotWhenWhollyOutside)
{
    const int object = MakeObject(10, 4, Cell);
    ovDraw::SetClip(20, 30, 120, 200);
    // While the object lends a device context it cannot be locked: a call
    // that tries to lock it returns 0.
    HDC dc = nullptr;
    // GetDC must succeed, or the 0 returns below would show nothing about locking.
    ASSERT_EQ(ovDraw::Objects[object].surface->GetDC(&dc), DD_OK);
    PaintBack(kMark);
    EXPECT_EQ(Copy(120, 50, object, 0, 0, 10, 4), 0);  // width 0 still locks
    EXPECT_EQ(Copy(121, 50, object, 0, 0, 10, 4), 1);  // width -1: nothing locked
    // y 201 lies below clip bottom 200, giving a negative height, so nothing is locked and the
    // call returns 1.
    EXPECT_EQ(Copy(50, 201, object, 0, 0, 10, 4), 1);
    EXPECT_EQ(Copy(50, 50, object, 0, 0, 10, 4), 0);
    // None of the calls changed the back buffer, whatever each returned.
    EXPECT_EQ(CountChanged(Shot(), kMark), 0);
    ovDraw::Objects[object].surface->ReleaseDC(dc);
}

TEST_P(BlendTest, FailedLocksAndMissingSurfacesReturnZero)
{
    const int object = MakeObject(10, 4, Cell);
    PaintBack(kMark);
    // Handles this test never created, among them -1 and the largest int: each call returns 0 and
    // draws nothing.
    for (int missing : {-1, 0x7FFFFFFF, 1024, 500}) {
        EXPECT_EQ(Copy(50, 50, missing, 0, 0, 10, 4), 0) << missing;
    }
    // The back buffer cannot be locked: 0, and the source is unlocked again.
    HDC dc = nullptr;
    ASSERT_EQ(ovDraw::BackBuffer->GetDC(&dc), DD_OK);
    // Every member is tried while the back buffer is held by GetDC, so each one's own failure path
    // for the destination lock is covered.
    for (const auto& member : BlendMembers()) {
        EXPECT_EQ(member.call(50, 50, object, 0, 0, 10, 4), 0) << member.name;
    }
    ovDraw::BackBuffer->ReleaseDC(dc);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    // This lock would fail if a member had left the object locked after the back buffer's lock
    // failed.
    ASSERT_EQ(ovDraw::Objects[object].surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    ovDraw::Objects[object].surface->Unlock(desc.lpSurface);
    EXPECT_EQ(CountChanged(Shot(), kMark), 0);
    // And the next call draws.
    EXPECT_EQ(Copy(50, 50, object, 0, 0, 10, 4), 1);
    // The first drawn pixel equals source (0, 0), so the earlier failures left nothing behind.
    EXPECT_EQ(Shot().At(50, 50), Cell(0, 0));
    // Lost surfaces are a failed lock too, and stay lost: the effects leave
    // restoring to the copies and the presentation.
    hl::LoseAllSurfaces();
    // Two calls in a row both return 0: the first failure does not restore the surfaces for the
    // second.
    EXPECT_EQ(Copy(60, 50, object, 0, 0, 10, 4), 0);
    EXPECT_EQ(Copy(60, 50, object, 0, 0, 10, 4), 0);
}

// Clip rectangles past the display and source rectangles past the object; the drawn count is the
// product of the columns and rows that survive both cuts.
TEST_P(BlendTest, StaysInsideBothSurfaces)
{
    const int object = MakeObject(10, 4, Cell);
    struct Case {
        int clipLeft, clipTop, clipRight, clipBottom;
        int x, y, left, top, right, bottom;
        int drawn;
        int firstX, firstY, sourceX, sourceY;
    };
    // First case worked through: x -3 leaves columns 0 to 6 (7) and y 358 leaves rows 358 and 359
    // (2), so 14 pixels, the first at (0, 358) from source column 3.
    const Case cases[] = {
        // A clip rectangle larger than the display: the back buffer's edges cut.
        {-50, -50, 1000, 1000, -3, 358, 0, 0, 10, 4, 14, 0, 358, 3, 0},
        {-50, -50, 1000, 1000, 175, -1, 0, 0, 10, 4, 15, 175, 0, 0, 1},
        // A source rectangle reaching past its object: the object's edges cut.
        {0, 0, 180, 360, 50, 60, 5, 2, 40, 30, 10, 50, 60, 5, 2},
        {0, 0, 180, 360, 50, 60, -3, -2, 4, 4, 16, 53, 62, 0, 0},
        // Both at once, and a rectangle wholly outside its object.
        {-50, -50, 1000, 1000, -2, -1, -3, 0, 10, 9, 30, 1, 0, 0, 1},
        {0, 0, 180, 360, 50, 60, 10, 0, 20, 4, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y << " source " << c.left << "," << c.top);
        // Source (-3, -2) to (4, 4) is cut to (0, 0) to (4, 4), 16 pixels, and the destination
        // moves by the cut amount, from (50, 60) to (53, 62).
        ovDraw::SetClip(c.clipLeft, c.clipTop, c.clipRight, c.clipBottom);
        PaintBack(kMark);
        EXPECT_EQ(Copy(c.x, c.y, object, c.left, c.top, c.right, c.bottom), 1);
        const auto shot = Shot();
        // Fifth case: left -3 moves x -2 to 1 and the object cuts the columns to 10; y -1 loses
        // row 0 to the display, leaving source rows 1 to 3, so 10 x 3 = 30 pixels.
        EXPECT_EQ(CountChanged(shot, kMark), c.drawn);
        if (c.drawn > 0) {
            EXPECT_EQ(shot.At(c.firstX, c.firstY), Cell(c.sourceX, c.sourceY));
        }
    }
}

// Object pixels with (x + y) divisible by 3 are 0 and the rest are made non-zero by the or with 1;
// for each member every transparent or outside pixel must keep the random back buffer, and at
// least one opaque pixel must change.
TEST_P(BlendTest, TransparentPixelsKeepTheDestinationInEveryEffect)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> any(1, 0xFFFF);
    // Every third pixel 0, the rest anything else the layout can hold.
    const auto value = [&](int x, int y) {
        // Masking with white keeps values inside the layout, so on 5-5-5 the unused top bit is
        // clear.
        return static_cast<std::uint16_t>((x + y) % 3 == 0 ? 0 : (any(rng) & L().white) | 1);
    };
    const int object = MakeObject(33, 5, value);
    std::vector<std::uint16_t> back(180 * 360);
    for (auto& p : back) p = static_cast<std::uint16_t>(any(rng) & L().white);
    // Transparency is judged on the pixels the object's surface actually holds, read back through
    // the headless image.
    const auto source = hl::SurfaceImage(ovDraw::Objects[object].surface);
    for (const auto& member : BlendMembers()) {
        SCOPED_TRACE(member.name);
        PaintBack([&](int x, int y) { return back[y * 180 + x]; });
        EXPECT_EQ(member.call(7, 9, object, 0, 0, 33, 5), 1);
        const auto shot = Shot();
        int opaqueChanged = 0;
        for (int y = 0; y < 360; ++y) {
            for (int x = 0; x < 180; ++x) {
                // The object covers x 7 to 39 and y 9 to 13: 33 columns and 5 rows from (7, 9).
                const bool inside = x >= 7 && x < 40 && y >= 9 && y < 14;
                const bool opaque = inside && source.At(x - 7, y - 9) != 0;
                if (!opaque) {
                    ASSERT_EQ(shot.At(x, y), back[y * 180 + x]) << x << "," << y;
                } else {
                    opaqueChanged += shot.At(x, y) != back[y * 180 + x];
                }
            }
        }
        // Needs a visible change so the test cannot pass by a member drawing nothing.
        EXPECT_GT(opaqueChanged, 0);
    }
}

// One effect on one pixel: the source pixel s drawn over the destination d.
std::uint16_t OnePixel(const std::function<int(int, int, int, int, int, int, int)>& call, std::uint16_t s,
                       std::uint16_t d)
{
    // A fresh 1 x 1 object per call, released before the shot is read; FillRect first sets the
    // destination pixel (3, 4) to d.
    const int object = BlendFixture::MakeObject(1, 1, [s](int, int) { return s; });
    ovDraw::FillRect(3, 4, 4, 5, d);
    EXPECT_EQ(call(3, 4, object, 0, 0, 1, 1), 1);
    ovDraw::ReleaseObject(object);
    return static_cast<std::uint16_t>(BlendFixture::Shot().At(3, 4));
}

// Hand-picked pairs with the expected raw pixel in each layout, each run through OnePixel.
TEST_P(BlendTest, KnownResults)
{
    using namespace ovDraw;
    const bool is565 = L().depth == 16;
    const std::uint16_t white = L().white, red = L().red, green = L().green;
    struct Case {
        const char* what;
        std::function<int(int, int, int, int, int, int, int)> call;
        std::uint16_t s, d;
        std::uint16_t want565, want555;
    };
    const auto half = [](int x, int y, int o, int l, int t, int r, int b) { return PutHalf(x, y, o, l, t, r, b); };
    const auto add = [](int x, int y, int o, int l, int t, int r, int b) { return PutAdd(x, y, o, l, t, r, b); };
    const auto subtract = [](int x, int y, int o, int l, int t, int r, int b) { return PutSubtract(x, y, o, l, t, r, b); };
    const auto grey = [](int x, int y, int o, int l, int t, int r, int b) { return PutGrey(x, y, o, l, t, r, b); };
    const auto alpha = [](float a) {
        return [a](int x, int y, int o, int l, int t, int r, int b) { return PutAlpha(x, y, a, o, l, t, r, b); };
    };
    const auto fade = [](int level) {
        return [level](int x, int y, int o, int l, int t, int r, int b) { return PutFade(x, y, level, o, l, t, r, b); };
    };
    const auto dark = [](int level) {
        return [level](int x, int y, int o, int l, int t, int r, int b) { return PutDark(x, y, level, o, l, t, r, b); };
    };
    const auto addLevel = [](float a) {
        return [a](int x, int y, int o, int l, int t, int r, int b) { return PutAddLevel(x, y, a, o, l, t, r, b); };
    };
    const auto mask = [](int kr, int kg, int kb) {
        return [=](int x, int y, int o, int l, int t, int r, int b) { return PutMask(x, y, kr, kg, kb, o, l, t, r, b); };
    };
    // Half of white over black halves each channel: on 5-6-5 red 15, green 31, blue 15 give
    // 0x7BEF, on 5-5-5 0x3DEF; over white 15 + 15 = 30 and 31 + 31 = 62 give 0xF7DE.
    const Case cases[] = {
        {"half of white over black", half, white, 0, 0x7BEF, 0x3DEF},
        {"half of white over white", half, white, white, 0xF7DE, 0x7BDE},
        {"alpha 0.5 of white over black", alpha(0.5f), white, 0, 0x7BEF, 0x3DEF},
        {"alpha 1 of red over green", alpha(1.0f), red, green, red, red},
        {"alpha 0 of red over 0x1234", alpha(0.0f), red, 0x1234, 0x1234, 0x1234},
        // 0.1 * 31 + (the float 1 - 0.1) * 31 is just below 31 in double precision.
        {"alpha 0.1 of red over red", alpha(0.1f), red, red, 0xF000, 0x7800},
        {"add of white over 0x1234", add, white, 0x1234, 0xFFDF, 0x7FFF},
        {"add of 0x0842 over 0x0842", add, 0x0842, 0x0842, 0x1084, 0x1084},
        {"add level 1 of white over black", addLevel(1.0f), white, 0, 0xFFDF, 0x7FFF},
        {"add level 0 of white over 0x1234", addLevel(0.0f), white, 0x1234, 0x1214, 0x1234},
        {"fade 31 of white over 0x1234", fade(31), white, 0x1234, 0xFFDF, 0x7FFF},
        {"fade 31 of 0x0821 keeps 5 bits", fade(31), 0x0821, 0x1234, 0x0801, 0x0821},
        {"fade 0 of white over 0x1234", fade(0), white, 0x1234, 0x1214, 0x1234},
        {"subtract of red 31 over white", subtract, red, white, 0, 0},
        {"subtract of pure green over 0x1234", subtract, green, 0x1234, 0x1214, 0x1234},
        {"grey of pure red", grey, red, 0x1234, 0x528A, 0x294A},
        {"grey of white", grey, white, 0, 0xFFDF, 0x7FFF},
        {"mask with no channel kept", mask(0, 0, 0), white, 0x1234, 0, 0},
        {"mask keeping green", mask(0, 1, 0), white, 0x1234, 0x07E0, 0x03E0},
        {"dark 0 of white", dark(0), white, 0x1234, 0, 0},
        {"dark 31 of 0x1234", dark(31), 0x1234, 0xFFFF, 0x1214, 0x1234},
    };
    for (const Case& c : cases) {
        // Add level 0 over 0x1234 shows the 5-bit path on 5-6-5: green 17 becomes 5-bit 8 and is
        // written back as 16, so 0x1234 reads 0x1214; likewise fade 31 turns green 1 of 0x0821
        // into 0, giving 0x0801.
        EXPECT_EQ(OnePixel(c.call, c.s, c.d), is565 ? c.want565 : c.want555) << c.what;
    }
    // On 5-6-5 the alpha path keeps the 6-bit green: 63 * 0.5 truncates to 31 while red and blue,
    // 31 * 0.5, become 15.
    if (is565) {
        // Alpha 0.5 of white over black: red 15, green 31, blue 15.
        const std::uint16_t p = OnePixel(alpha(0.5f), 0xFFFF, 0);
        EXPECT_EQ(p >> 11, 15);
        EXPECT_EQ((p >> 5) & 63, 31);
        EXPECT_EQ(p & 31, 15);
    }
}

// PutAddLevel at opacity 17/31: 31 - opacity * 31 with the float 17/31 is
// 13.9999996 in double precision, so each source component loses L = 13
// (float arithmetic would give 14) before it is added, kept at 31.
TEST_P(BlendTest, AddLevelAtSeventeenThirtyFirstsDropsThirteen)
{
    // Packs 5-bit components at the layout's 5-bit positions; on 5-6-5 green's shift of 6 puts it
    // in the upper five bits of its six.
    const auto pack5 = [&](int r, int g, int b) {
        return static_cast<std::uint16_t>((r << L().redShift5) | (g << L().greenShift5) | b);
    };
    const int s[3] = {20, 14, 31};
    const int d[3] = {3, 5, 2};
    int want[3];
    // With 13 dropped: red 20 - 13 + 3 = 10, green 14 - 13 + 5 = 6, blue 31 - 13 + 2 = 20, none
    // reaching 31.
    for (int ch = 0; ch < 3; ++ch) want[ch] = std::min(31, std::max(0, s[ch] - 13) + d[ch]);
    const std::uint16_t got = OnePixel(
        [](int x, int y, int o, int l, int t, int r, int b) {
            return ovDraw::PutAddLevel(x, y, 17.0f / 31.0f, o, l, t, r, b);
        },
        pack5(s[0], s[1], s[2]), pack5(d[0], d[1], d[2]));
    EXPECT_EQ(got, pack5(want[0], want[1], want[2]));
    // The literal repeats the expected result so that a change to the loop above cannot move both
    // sides together.
    EXPECT_EQ(got, pack5(10, 6, 20));
}

// PutMask keeps a channel for any flag other than 0, negative or large.
TEST_P(BlendTest, MaskFlagsCountWhenNotZero)
{
    // A source with bits in every channel; masking with white keeps it inside the layout.
    const std::uint16_t s = static_cast<std::uint16_t>(0x5AD6 & L().white);
    const std::uint16_t red = L().red, green = L().green, blue = L().blue;
    struct Case {
        int keep[3];
        std::uint16_t mask;
    } cases[] = {
        {{2, 0, 0}, red},
        {{0, -1, 0}, green},
        {{0, 0, 0x7FFFFFFF}, blue},
        {{INT_MIN, 0, 7}, static_cast<std::uint16_t>(red | blue)},
        {{-5, 100, 0}, static_cast<std::uint16_t>(red | green)},
    };
    for (const Case& c : cases) {
        const std::uint16_t got = OnePixel(
            [&](int x, int y, int o, int l, int t, int r, int b) {
                return ovDraw::PutMask(x, y, c.keep[0], c.keep[1], c.keep[2], o, l, t, r, b);
            },
            s, 0x1111);
        // Flags 2, -1, the largest int, INT_MIN, 7 and 100 all keep their channel; only 0 drops
        // one.
        EXPECT_EQ(got, s & c.mask) << c.keep[0] << "," << c.keep[1] << "," << c.keep[2];
    }
}

// Every member's rule in its own numbers, on random pixel pairs: the
// expected pixel is worked out here from the channel values (or 5-bit
// components) of s and d, not by another kernel.
TEST_P(BlendTest, EveryMemberFollowsItsFormula)
{
    using namespace ovDraw;
    // shifts and maxes describe each layout's full channels; part5 drops green's low bit on 5-6-5
    // to get its 5-bit component.
    const bool is565 = L().depth == 16;
    const int shifts[3] = {is565 ? 11 : 10, 5, 0};
    const int maxes[3] = {31, is565 ? 63 : 31, 31};
    const auto channel = [&](std::uint16_t p, int ch) { return (p >> shifts[ch]) & maxes[ch]; };
    const auto part5 = [&](std::uint16_t p, int ch) { return ch == 1 && is565 ? channel(p, 1) >> 1 : channel(p, ch); };
    const auto pack = [&](const int v[3]) {
        return static_cast<std::uint16_t>((v[0] << shifts[0]) | (v[1] << shifts[1]) | v[2]);
    };
    const auto pack5 = [&](const int v[3]) {
        return static_cast<std::uint16_t>((v[0] << L().redShift5) | (v[1] << L().greenShift5) | v[2]);
    };
    using Rule = std::function<std::uint16_t(std::uint16_t, std::uint16_t)>;
    // perChannel applies a formula to full channel values and packs them at full width; perPart5
    // applies it to 5-bit components and packs at the 5-bit positions, so on 5-6-5 its green low
    // bit is always 0.
    const auto perChannel = [&](const std::function<int(int ch, int s, int d)>& f) -> Rule {
        return [=](std::uint16_t s, std::uint16_t d) {
            int v[3];
            for (int ch = 0; ch < 3; ++ch) v[ch] = f(ch, channel(s, ch), channel(d, ch));
            return pack(v);
        };
    };
    const auto perPart5 = [&](const std::function<int(int ch, int s, int d)>& f) -> Rule {
        return [=](std::uint16_t s, std::uint16_t d) {
            int v[3];
            for (int ch = 0; ch < 3; ++ch) v[ch] = f(ch, part5(s, ch), part5(d, ch));
            return pack5(v);
        };
    };
    // Computes s * o + d * (1 - o) in double, with 1 - o formed in float first, and truncates
    // toward zero.
    const auto alpha = [](float o) {
        const float inverse = 1.0f - o;
        return [=](int, int s, int d) { return static_cast<int>(s * static_cast<double>(o) + d * static_cast<double>(inverse)); };
    };
    const float alphas[3] = {0.1f, 0.5f, 0.9f};
    const float factors[3] = {0.2f, 0.55f, 0.95f};
    const int fades[3] = {3, 17, 29};
    const int darks[3] = {30, 15, 1};
    struct Case {
        const char* name;
        std::function<int(int, int, int, int, int, int, int)> call;
        Rule rule;
    };
    // PutFade 12 works per 5-bit component as max(0, s - 19) + max(0, d - 12); the terms are at
    // most 12 and 19, so the sum never passes 31: s 31 over d 31 gives exactly 31.
    const Case cases[] = {
        {"PutHalf", [](int x, int y, int o, int l, int t, int r, int b) { return PutHalf(x, y, o, l, t, r, b); },
         perChannel([](int, int s, int d) { return s / 2 + d / 2; })},
        {"PutAlpha 0.3", [](int x, int y, int o, int l, int t, int r, int b) { return PutAlpha(x, y, 0.3f, o, l, t, r, b); },
         perChannel(alpha(0.3f))},
        {"PutAlphaRgb", [](int x, int y, int o, int l, int t, int r, int b) {
             return PutAlphaRgb(x, y, 0.1f, 0.5f, 0.9f, o, l, t, r, b); },
         perChannel([&](int ch, int s, int d) { return alpha(alphas[ch])(ch, s, d); })},
        {"PutFade 12", [](int x, int y, int o, int l, int t, int r, int b) { return PutFade(x, y, 12, o, l, t, r, b); },
         perPart5([](int, int s, int d) { return std::max(0, s - 19) + std::max(0, d - 12); })},
        {"PutFadeRgb", [](int x, int y, int o, int l, int t, int r, int b) { return PutFadeRgb(x, y, 3, 17, 29, o, l, t, r, b); },
         perPart5([&](int ch, int s, int d) { return std::max(0, s - (31 - fades[ch])) + std::max(0, d - fades[ch]); })},
        {"PutAdd", [](int x, int y, int o, int l, int t, int r, int b) { return PutAdd(x, y, o, l, t, r, b); },
         perPart5([](int, int s, int d) { return std::min(31, s + d); })},
        {"PutAddLevel 0.6", [](int x, int y, int o, int l, int t, int r, int b) { return PutAddLevel(x, y, 0.6f, o, l, t, r, b); },
         perPart5([](int, int s, int d) { return std::min(31, std::max(0, s - 12) + d); })},  // 31 - 18.6 = 12.4
        {"PutSubtract", [](int x, int y, int o, int l, int t, int r, int b) { return PutSubtract(x, y, o, l, t, r, b); },
         [&](std::uint16_t s, std::uint16_t d) {
             int v[3];
             // PutSubtract's rule takes the source's 5-bit red component, part5(s, 0), from every
             // component of d, stopping at 0.
             for (int ch = 0; ch < 3; ++ch) v[ch] = std::max(0, part5(d, ch) - part5(s, 0));
             return pack5(v);
         }},
        {"PutBright 0.7", [](int x, int y, int o, int l, int t, int r, int b) { return PutBright(x, y, 0.7f, o, l, t, r, b); },
         perChannel([](int, int s, int) { return static_cast<int>(s * static_cast<double>(0.7f)); })},
        {"PutBrightRgb", [](int x, int y, int o, int l, int t, int r, int b) {
             // The bright rules ignore d and scale each full channel of s by its factor in double,
             // truncated; the dark rules that follow keep max(0, s - (31 - level)) per 5-bit
             // component, so PutDark 9 takes 22 off and turns 31 into 9.
             return PutBrightRgb(x, y, 0.2f, 0.55f, 0.95f, o, l, t, r, b); },
         perChannel([&](int ch, int s, int) { return static_cast<int>(s * static_cast<double>(factors[ch])); })},
        {"PutDark 9", [](int x, int y, int o, int l, int t, int r, int b) { return PutDark(x, y, 9, o, l, t, r, b); },
         perPart5([](int, int s, int) { return std::max(0, s - 22); })},
        {"PutDarkRgb", [](int x, int y, int o, int l, int t, int r, int b) { return PutDarkRgb(x, y, 30, 15, 1, o, l, t, r, b); },
         perPart5([&](int ch, int s, int) { return std::max(0, s - (31 - darks[ch])); })},
    };
    // A fixed seed makes the 64 pairs the same on every run.
    std::mt19937 rng(1731);
    std::uniform_int_distribution<int> any(1, 0xFFFF);
    std::vector<std::uint16_t> src(64), dst(64);
    // Sources are or-ed with 1 so none is the transparent 0; destinations may be 0.
    for (int i = 0; i < 64; ++i) {
        src[i] = static_cast<std::uint16_t>((any(rng) & L().white) | 1);
        dst[i] = static_cast<std::uint16_t>(any(rng) & L().white);
    }
    const int object = MakeObject(64, 1, [&](int x, int) { return src[x]; });
    for (const Case& c : cases) {
        PaintBack(kMark);
        // Each destination pixel is filled on its own over the kMark background, one per object
        // column.
        for (int i = 0; i < 64; ++i) ovDraw::FillRect(10 + i, 20, 11 + i, 21, dst[i]);
        ASSERT_EQ(c.call(10, 20, object, 0, 0, 64, 1), 1) << c.name;
        const hl::Image shot = Shot();
        // Each of the 64 pixels is checked against the rule, with the pair printed in hex on
        // failure.
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(shot.At(10 + i, 20), c.rule(src[i], dst[i]))
                << c.name << " s " << std::hex << src[i] << " d " << dst[i];
    }
}

// Only members flagged fiveBit are checked, over the object's 64 x 16 pixels at (10, 10): columns
// 10 to 73, rows 10 to 25.
TEST_P(BlendTest, FiveBitEffectsWriteFiveBitPrecision)
{
    // On 5-6-5 the lowest green bit of every written pixel is 0; on 5-5-5 the
    // unused top bit is 0. Sources and destinations have those bits set.
    const std::uint16_t spare = L().depth == 16 ? 0x0020 : 0x8000;
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> any(1, 0xFFFF);
    const int object = MakeObject(64, 16, [&](int, int) { return static_cast<std::uint16_t>(any(rng) | spare); });
    for (const auto& member : BlendMembers()) {
        if (!member.fiveBit) continue;
        SCOPED_TRACE(member.name);
        PaintBack([&](int, int) { return static_cast<std::uint16_t>(any(rng) | spare); });
        EXPECT_EQ(member.call(10, 10, object, 0, 0, 64, 16), 1);
        const auto shot = Shot();
        for (int y = 10; y < 26; ++y) {
            for (int x = 10; x < 74; ++x) ASSERT_EQ(shot.At(x, y) & spare, 0u) << x << "," << y;
        }
    }
}

// Each case draws two calls over the same saved back buffer and needs identical shots, so an
// out-of-range argument must act exactly like the in-range one named beside it.
TEST_P(BlendTest, OutOfRangeArgumentsAreKeptInRange)
{
    using namespace ovDraw;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> any(1, 0xFFFF);
    const int object = MakeObject(40, 8, [&](int, int) { return static_cast<std::uint16_t>(any(rng) & L().white); });
    std::vector<std::uint16_t> back(180 * 360);
    for (auto& p : back) p = static_cast<std::uint16_t>(any(rng) & L().white);
    // Repaints the saved back buffer, expects the call to return 1 and returns the whole shot.
    const auto draw = [&](const std::function<int()>& call) {
        PaintBack([&](int x, int y) { return back[y * 180 + x]; });
        EXPECT_EQ(call(), 1);
        return Shot().pixels;
    };
    struct Case {
        const char* what;
        std::function<int()> given, same;
    };
    // Levels are held to 0 to 31 per argument, so fade rgb (99, -1, 7) equals (31, 0, 7), and an
    // add level of 2 or infinity acts as plain PutAdd.
    const Case cases[] = {
        {"fade 40 is fade 31", [&] { return PutFade(5, 5, 40, object, 0, 0, 40, 8); },
         [&] { return PutFade(5, 5, 31, object, 0, 0, 40, 8); }},
        {"fade -5 is fade 0", [&] { return PutFade(5, 5, -5, object, 0, 0, 40, 8); },
         [&] { return PutFade(5, 5, 0, object, 0, 0, 40, 8); }},
        {"fade rgb (99, -1, 7)", [&] { return PutFadeRgb(5, 5, 99, -1, 7, object, 0, 0, 40, 8); },
         [&] { return PutFadeRgb(5, 5, 31, 0, 7, object, 0, 0, 40, 8); }},
        {"dark 1000 is dark 31", [&] { return PutDark(5, 5, 1000, object, 0, 0, 40, 8); },
         [&] { return PutDark(5, 5, 31, object, 0, 0, 40, 8); }},
        {"dark rgb (-7, 32, 4)", [&] { return PutDarkRgb(5, 5, -7, 32, 4, object, 0, 0, 40, 8); },
         [&] { return PutDarkRgb(5, 5, 0, 31, 4, object, 0, 0, 40, 8); }},
        {"add level 2 is add", [&] { return PutAddLevel(5, 5, 2.0f, object, 0, 0, 40, 8); },
         [&] { return PutAdd(5, 5, object, 0, 0, 40, 8); }},
        {"add level -1 is add level 0", [&] { return PutAddLevel(5, 5, -1.0f, object, 0, 0, 40, 8); },
         [&] { return PutAddLevel(5, 5, 0.0f, object, 0, 0, 40, 8); }},
        {"add level infinity is add", [&] { return PutAddLevel(5, 5, inf, object, 0, 0, 40, 8); },
         [&] { return PutAdd(5, 5, object, 0, 0, 40, 8); }},
        // Every channel result stays inside its field: a huge factor gives the
        // field's maximum wherever the channel is not 0 ...
        {"bright 1e30", [&] { return PutBright(5, 5, 1e30f, object, 0, 0, 40, 8); },
         [&] { return PutBright(5, 5, 64.0f, object, 0, 0, 40, 8); }},
        {"bright infinity", [&] { return PutBrightRgb(5, 5, inf, inf, inf, object, 0, 0, 40, 8); },
         [&] { return PutBright(5, 5, 64.0f, object, 0, 0, 40, 8); }},
        // ... and a factor or opacity below 0, or NaN, gives 0.
        {"bright -3", [&] { return PutBright(5, 5, -3.0f, object, 0, 0, 40, 8); },
         [&] { return PutBright(5, 5, 0.0f, object, 0, 0, 40, 8); }},
        {"bright NaN", [&] { return PutBright(5, 5, nan, object, 0, 0, 40, 8); },
         [&] { return PutBright(5, 5, 0.0f, object, 0, 0, 40, 8); }},
        {"alpha NaN", [&] { return PutAlphaRgb(5, 5, nan, nan, nan, object, 0, 0, 40, 8); },
         [&] { return PutBright(5, 5, 0.0f, object, 0, 0, 40, 8); }},
    };
    // A factor of 64 times any non-zero channel exceeds even green's 6-bit maximum 63, so
    // PutBright 64 serves as the saturated reference.
    for (const Case& c : cases) {
        const auto given = draw(c.given);
        EXPECT_EQ(given, draw(c.same)) << c.what;
    }
    // An opacity of 3 over black: every channel of the source times 3, kept at
    // its maximum; an opacity of -1 over white: 2 * white - source, kept at
    // its maximum, over black: 0.
    const std::uint16_t white = L().white;
    // Opacity 3 over black: red 31 * 3 is held at 31 and blue 1 becomes 3, giving red | 3.
    EXPECT_EQ(OnePixel([](int x, int y, int o, int l, int t, int r, int b) { return PutAlpha(x, y, 3.0f, o, l, t, r, b); },
                       L().red | 1, 0),
              L().red | 3);
    // Opacity -1 makes the inverse 2: over white, 2 * max - 0 holds red and blue at their maximum
    // and 2 * max - max leaves green at it, so white.
    EXPECT_EQ(OnePixel([](int x, int y, int o, int l, int t, int r, int b) { return PutAlpha(x, y, -1.0f, o, l, t, r, b); },
                       L().green, white),
              white);
    // White over black at -1 gives -max in every channel, held at 0.
    EXPECT_EQ(OnePixel([](int x, int y, int o, int l, int t, int r, int b) { return PutAlpha(x, y, -1.0f, o, l, t, r, b); },
                       white, 0),
              0);
}

// On a 32-bit desktop every member accepts the call and returns 1 but leaves the screen untouched;
// with the display released each returns 0.
TEST_P(BlendTest, DrawNothingOnADisplayThatIsNotSixteenBit)
{
    // Bring the display up again on a 32-bit desktop.
    ovDraw::detail::ReleaseFontDescription();
    ovSound::Close();
    ovDraw::ReleaseScreen();
    hl::SetDesktopDepth(32);
    ASSERT_EQ(ovDraw::Screen(180, 360, 1), 1);
    const int object = ovDraw::CreateObject(10, 4, 2);
    ASSERT_NE(object, 0);
    ovDraw::FillRect(0, 0, 180, 360, 0x3456);
    // GrabScreen copies 0x3456 from the screen just filled, so none of the object's pixels is 0.
    ovDraw::GrabScreen(object, 0, 0, 10, 4);  // an object of opaque pixels
    for (const auto& member : BlendMembers()) {
        EXPECT_EQ(member.call(20, 20, object, 0, 0, 10, 4), 1) << member.name;
    }
    // 0x3456 everywhere shows that no member wrote a pixel.
    EXPECT_EQ(CountChanged(Shot(), 0x3456), 0);
    // With no display at all there is nothing to draw into: 0.
    ovDraw::ReleaseScreen();
    for (const auto& member : BlendMembers()) {
        EXPECT_EQ(member.call(20, 20, object, 0, 0, 10, 4), 0) << member.name;
    }
}

// Each test runs once per layout, named Rgb565 and Rgb555 by LayoutName.
INSTANTIATE_TEST_SUITE_P(Layouts, BlendTest, testing::Values(ovtest::kRgb565, ovtest::kRgb555), ovtest::LayoutName);

}  // namespace
