// GDI shapes on the back buffer: lines, boxes, the polygon's fill modes,
// inversion, pixels; refused point lists, huge coordinates and pens, a
// device context that cannot be had, and the pens and brushes each call
// makes and frees.

#include "draw_fixture.h"

#include "platform/core/gdi_internal.h"

#include <climits>

namespace hl = ovPlatform::headless;
namespace pd = ovPlatform::detail;

namespace {

// Runs on the DrawTest back buffer of 180 by 360 pixels at 5-6-5, so the raw values below are
// 5-6-5 pixels.
class ShapesTest : public ovtest::DrawTest {};

// kRed is drawn through GDI and lands on the back buffer as kRedRaw.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr std::uint32_t kRedRaw = 0xF800;
constexpr std::uint32_t kBlueRaw = 0x001F;
// 0x8410 is 0x8000 | 0x0400 | 0x0010: the top bit of red, green and blue, a mid grey background
// that differs from every colour drawn here.
constexpr std::uint32_t kGrey = 0x8410;

// Counts pixels of a fresh shot equal to value; 180 * 360 means every pixel of the back buffer.
int CountRaw(std::uint32_t value)
{
    const hl::Image shot = ovtest::DrawTest::Shot();
    int n = 0;
    for (std::uint32_t p : shot.pixels) n += p == value;
    return n;
}

}  // namespace

TEST_F(ShapesTest, LinesBoxesAndPixels)
{
    Paint(0);
    // The end point is not drawn: x 0 to 9 turn red and x 10 stays black.
    EXPECT_EQ(ovDraw::Line(0, 0, 10, 0, kRed, 1), DD_OK);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(At(x, 0), kRedRaw) << x;
    EXPECT_EQ(At(10, 0), 0u);

    // Box: the fill inside, the outline on the outermost pixels, right and bottom exclusive.
    EXPECT_EQ(ovDraw::Box(20, 20, 30, 26, RGB(0, 0, 255), kRed, 1), DD_OK);
    EXPECT_EQ(At(20, 20), kRedRaw);
    EXPECT_EQ(At(29, 25), kRedRaw);
    EXPECT_EQ(At(25, 23), kBlueRaw);
    EXPECT_EQ(At(30, 23), 0u);
    EXPECT_EQ(At(25, 26), 0u);

    EXPECT_EQ(ovDraw::SetPixelColor(5, 7, RGB(0, 255, 0)), DD_OK);
    // 0x07E0 is full green in 5-6-5, and GetPixelRgb widens it back to 255.
    EXPECT_EQ(At(5, 7), 0x07E0u);
    int r = 0, g = 0, b = 0;
    ovDraw::GetPixelRgb(5, 7, r, g, b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 0);
    // Coordinates outside the buffer, including INT_MIN and INT_MAX, set all three outputs to
    // INVALID_PIXEL, overwriting the 7s.
    for (const POINT off : {POINT{-1, 0}, POINT{180, 0}, POINT{0, 360}, POINT{INT_MIN, INT_MAX}}) {
        r = g = b = 7;
        ovDraw::GetPixelRgb(off.x, off.y, r, g, b);
        EXPECT_EQ(r, ovDraw::INVALID_PIXEL);
        EXPECT_EQ(g, ovDraw::INVALID_PIXEL);
        EXPECT_EQ(b, ovDraw::INVALID_PIXEL);
    }
}

// Fill mode 0 leaves the inside as it was. Modes 1 and 7 hatch in the pen colour over gaps in the
// background colour (blue here). Mode 2 draws only the hatch lines over the existing grey.
TEST_F(ShapesTest, PolyFillModes)
{
    const POINT square[] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    struct Case {
        int fillMode;
        std::uint32_t gap;   // a pixel between the hatch lines
        std::uint32_t line;  // a pixel on a hatch line
    } cases[] = {{0, kGrey, kGrey}, {1, kBlueRaw, kRedRaw}, {2, kGrey, kRedRaw}, {7, kBlueRaw, kRedRaw}};
    for (const Case& c : cases) {
        Paint(kGrey);
        EXPECT_EQ(ovDraw::Poly(square, 4, kRed, RGB(0, 0, 255), 1, c.fillMode), DD_OK);
        EXPECT_EQ(At(10, 30), kRedRaw) << c.fillMode;  // outline
        EXPECT_EQ(At(50, 30), kRedRaw) << c.fillMode;
        EXPECT_EQ(At(26, 30), c.gap) << c.fillMode;    // 26 - 30 and 26 + 30 are off the hatch
        EXPECT_EQ(At(24, 32), c.line) << c.fillMode;   // 24 - 32 = -8
        EXPECT_EQ(At(51, 30), kGrey) << c.fillMode;
    }
}

// Each pixel gets a distinct pattern value; Invert complements the 16-bit pixels of rows 100 to
// 109 across the clipped width and leaves row 110 untouched, and a second Invert restores the shot
// exactly.
TEST_F(ShapesTest, InvertTwiceRestores)
{
    const int object = MakeObject(180, 360, [](int x, int y) { return static_cast<std::uint16_t>(x * 131 + y * 977); });
    ovDraw::PutSolid(0, 0, object, 0, 0, 180, 360);
    const hl::Image before = Shot();
    EXPECT_EQ(ovDraw::Invert(-20, 100, 300, 110), DD_OK);
    EXPECT_EQ(At(0, 100), (~before.At(0, 100)) & 0xFFFFu);
    EXPECT_EQ(At(179, 109), (~before.At(179, 109)) & 0xFFFFu);
    EXPECT_EQ(At(0, 110), before.At(0, 110));
    EXPECT_EQ(ovDraw::Invert(-20, 100, 300, 110), DD_OK);
    EXPECT_EQ(Shot().pixels, before.pixels);
}

// Bezier accepts only 4, 7 and so on (1 + 3k with k at least 1) and refuses null points; Poly
// needs at least 2 points. Refused calls draw nothing.
TEST_F(ShapesTest, PointListsThatCannotBeDrawnAreRefused)
{
    Paint(0);
    const POINT points[8] = {{0, 0}, {100, 100}, {0, 100}, {100, 0}, {5, 5}, {9, 9}, {20, 9}, {30, 30}};
    for (int count : {-1, 0, 1, 2, 3, 5, 6, 8})
        EXPECT_EQ(ovDraw::Bezier(points, count, kRed, 1), DDERR_INVALIDPARAMS) << count;
    EXPECT_EQ(ovDraw::Bezier(nullptr, 4, kRed, 1), DDERR_INVALIDPARAMS);
    for (int count : {-5, 0, 1}) EXPECT_EQ(ovDraw::Poly(points, count, kRed, 0, 1, 1), DDERR_INVALIDPARAMS) << count;
    EXPECT_EQ(ovDraw::Poly(nullptr, 3, kRed, 0, 1, 1), DDERR_INVALIDPARAMS);
    EXPECT_EQ(CountRaw(kRedRaw), 0);
    // Valid counts draw.
    EXPECT_EQ(ovDraw::Bezier(points, 7, kRed, 1), DD_OK);
    EXPECT_GT(CountRaw(kRedRaw), 100);
    Paint(0);
    // A two-point polygon's outline runs there and back, so both ends of the diagonal, (0, 0) and
    // (100, 100), are drawn.
    EXPECT_EQ(ovDraw::Poly(points, 2, kRed, 0, 1, 0), DD_OK);  // there and back: the whole segment
    for (int k = 0; k <= 100; ++k) EXPECT_EQ(At(k, k), kRedRaw) << k;
}

// Coordinates far outside the buffer are clipped, not refused. The line at y = 7 covers all 180
// columns, and the full-range box's green fill covers every pixel, its outline lying off the
// buffer.
TEST_F(ShapesTest, HugeCoordinatesAndPensDrawTheirVisiblePart)
{
    Paint(0);
    EXPECT_EQ(ovDraw::Line(-1000000000, 7, 1000000000, 7, kRed, 1), DD_OK);
    EXPECT_EQ(CountRaw(kRedRaw), 180);
    EXPECT_EQ(ovDraw::Line(INT_MIN, INT_MIN, INT_MAX, INT_MAX, RGB(0, 0, 255), 1), DD_OK);
    EXPECT_EQ(At(100, 100), kBlueRaw);
    const POINT curve[] = {{INT_MIN, 0}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}, {INT_MAX, 0}};
    EXPECT_EQ(ovDraw::Bezier(curve, 4, kRed, 3), DD_OK);
    EXPECT_EQ(ovDraw::Box(INT_MIN, INT_MIN, INT_MAX, INT_MAX, RGB(0, 255, 0), kRed, 1), DD_OK);
    EXPECT_EQ(CountRaw(0x07E0), 180 * 360);

    // A pen a million pixels wide is narrowed to MAX_PEN_WIDTH: a line that
    // far from the back buffer leaves it alone, one within reach covers it.
    Paint(0);
    // The pen reaches about MAX_PEN_WIDTH / 2 on each side of its line. At -beyond it stops 10
    // pixels left of x = 0. At -beyond + 200 it reaches about x = 190, past the last column 179.
    const int beyond = ovDraw::MAX_PEN_WIDTH / 2 + 10;
    EXPECT_EQ(ovDraw::Line(-beyond, -1000000000, -beyond, 1000000000, kRed, 1000000), DD_OK);
    EXPECT_EQ(CountRaw(kRedRaw), 0);
    EXPECT_EQ(ovDraw::Line(-beyond + 200, -1000000000, -beyond + 200, 1000000000, kRed, 1000000), DD_OK);
    EXPECT_EQ(CountRaw(kRedRaw), 180 * 360);
}

TEST_F(ShapesTest, AFailedGetDcIsTheResultAndNothingIsDrawn)
{
    Paint(0);
    // With GetDC failing, every call returns that error and no pixel changes.
    hl::FailDisplayStep(ovPlatform::DisplayStep::GetDC, 0, DDERR_SURFACEBUSY);
    const POINT points[4] = {{0, 0}, {50, 50}, {0, 50}, {50, 0}};
    EXPECT_EQ(ovDraw::SetPixelColor(1, 1, kRed), DDERR_SURFACEBUSY);
    EXPECT_EQ(ovDraw::Line(0, 0, 50, 50, kRed, 1), DDERR_SURFACEBUSY);
    EXPECT_EQ(ovDraw::Box(0, 0, 50, 50, kRed, kRed, 1), DDERR_SURFACEBUSY);
    EXPECT_EQ(ovDraw::Bezier(points, 4, kRed, 1), DDERR_SURFACEBUSY);
    EXPECT_EQ(ovDraw::Poly(points, 4, kRed, kRed, 1, 1), DDERR_SURFACEBUSY);
    EXPECT_EQ(ovDraw::Invert(0, 0, 50, 50), DDERR_SURFACEBUSY);
    int r = 0, g = 0, b = 0;
    ovDraw::GetPixelRgb(1, 1, r, g, b);
    EXPECT_EQ(r, ovDraw::INVALID_PIXEL);
    EXPECT_EQ(CountRaw(0), 180 * 360);
}

// Each call's created count must match made, and the live count must return to its start, so every
// pen and brush made is freed. Line and Bezier make one, Box and both Poly fills make two, and
// SetPixelColor and Invert make none.
TEST_F(ShapesTest, EachCallMakesAndFreesOnlyItsOwnPenAndBrush)
{
    const POINT points[4] = {{0, 0}, {50, 50}, {0, 50}, {50, 0}};
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
        long long made;
    } cases[] = {
        {"SetPixelColor", [] { return ovDraw::SetPixelColor(1, 1, kRed); }, 0},
        {"Invert", [] { return ovDraw::Invert(0, 0, 5, 5); }, 0},
        {"Line", [] { return ovDraw::Line(0, 0, 5, 5, kRed, 2); }, 1},
        {"Bezier", [&] { return ovDraw::Bezier(points, 4, kRed, 1); }, 1},
        {"Box", [] { return ovDraw::Box(0, 0, 5, 5, kRed, kRed, 1); }, 2},
        {"Poly hollow", [&] { return ovDraw::Poly(points, 4, kRed, 0, 1, 0); }, 2},
        {"Poly hatched", [&] { return ovDraw::Poly(points, 4, kRed, 0, 1, 2); }, 2},
    };
    for (const Case& c : cases) {
        const pd::PenBrushCounts before = pd::CountPensAndBrushes();
        EXPECT_EQ(c.call(), DD_OK) << c.name;
        const pd::PenBrushCounts after = pd::CountPensAndBrushes();
        EXPECT_EQ(after.created - before.created, c.made) << c.name;
        EXPECT_EQ(after.alive, before.alive) << c.name;
    }
}
