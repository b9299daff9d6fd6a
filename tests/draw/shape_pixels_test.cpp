// GDI shapes on the back buffer at 5-6-5 and at 5-5-5: colours land at the
// layout's channel positions, GetPixelRgb reads each channel back, and a
// small Bezier curve covers exactly its pixels.

#include "tests/draw/blend_fixture.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using ovtest::BlendFixture;
namespace hl = ovPlatform::headless;

class ShapePixelsTest : public BlendFixture {
protected:
    // The raw pixel of a colour: each channel's top bits (5, or 6 for the
    // green of 5-6-5) at the channel's position.
    std::uint16_t Raw(int r, int g, int b) const
    {
        const bool is565 = L().depth == 16;
        return static_cast<std::uint16_t>(((r >> 3) << L().redShift5) | ((is565 ? g >> 2 : g >> 3) << 5) | (b >> 3));
    }
};

}  // namespace

// Each channel read back on its own: GetPixelRgb gives red from bits 0..7
// of the colour, green from 8..15, blue from 16..23, each widened from the
// layout's bits by repeating its top bits.
TEST_P(ShapePixelsTest, GetPixelRgbReadsEachChannel)
{
    const bool is565 = L().depth == 16;
    const auto widen = [](int v, int bits) { return bits == 5 ? (v << 3) | (v >> 2) : (v << 2) | (v >> 4); };
    struct Case {
        int r5, g, b5;  // g has 6 bits on 5-6-5, 5 on 5-5-5 (taken modulo)
    } cases[] = {{22, 0, 0}, {0, 45, 0}, {0, 0, 9}, {3, 37, 29}, {31, 63, 31}};
    for (const Case& c : cases) {
        const int g = is565 ? c.g : c.g & 31;
        const auto raw = static_cast<std::uint16_t>((c.r5 << L().redShift5) | (g << 5) | c.b5);
        ovDraw::FillRect(7, 9, 8, 10, raw);
        int r = -1, gr = -1, b = -1;
        ovDraw::GetPixelRgb(7, 9, r, gr, b);
        EXPECT_EQ(r, widen(c.r5, 5)) << std::hex << raw;
        EXPECT_EQ(gr, widen(g, is565 ? 6 : 5)) << std::hex << raw;
        EXPECT_EQ(b, widen(c.b5, 5)) << std::hex << raw;
    }
}

// Pen, brush and pixel colours land at the layout's channel positions.
TEST_P(ShapePixelsTest, ColoursLandAtTheLayoutsPositions)
{
    const COLORREF mixed = RGB(0x84, 0x82, 0x14);
    ASSERT_EQ(Raw(0x84, 0x82, 0x14), L().depth == 16 ? 0x8402 : 0x4202);
    PaintBack(0);
    EXPECT_EQ(ovDraw::SetPixelColor(3, 3, mixed), DD_OK);
    EXPECT_EQ(Shot().At(3, 3), Raw(0x84, 0x82, 0x14));
    EXPECT_EQ(ovDraw::Line(0, 0, 10, 0, RGB(255, 0, 0), 1), DD_OK);
    EXPECT_EQ(Shot().At(9, 0), L().red);
    EXPECT_EQ(ovDraw::Box(20, 20, 30, 26, RGB(0, 0, 255), RGB(0, 255, 0), 1), DD_OK);
    EXPECT_EQ(Shot().At(25, 23), L().blue);
    EXPECT_EQ(Shot().At(20, 20), L().green);
    // The hatch in the pen's colour, its gaps in the background colour.
    const POINT square[] = {{40, 40}, {80, 40}, {80, 80}, {40, 80}};
    EXPECT_EQ(ovDraw::Poly(square, 4, mixed, RGB(255, 255, 255), 1, 1), DD_OK);
    EXPECT_EQ(Shot().At(56, 48), Raw(0x84, 0x82, 0x14));  // 56 - 48 = 8: on the hatch
    EXPECT_EQ(Shot().At(57, 48), L().white);
    EXPECT_EQ(Shot().At(40, 60), Raw(0x84, 0x82, 0x14));  // outline
}

// Two cubic segments from (2, 12) over (14, 8) to (26, 3), one pixel wide:
// exactly these pixels, the last end point undrawn. Every pixel lies within
// a pixel of the true curve, and the true curve passes within a pixel of a
// drawn one.
TEST_P(ShapePixelsTest, BezierCurveCoversItsPixels)
{
    const char* const expected[] = {
        "..............................",
        "..............................",
        "..............................",
        ".......####...................",
        "......#....##.............#...",
        ".....#.......#............#...",
        "....#........#...........#....",
        "....#.........#..........#....",
        "...#..........#..........#....",
        "...#...........#........#.....",
        "...#...........#........#.....",
        "..#.............#......#......",
        "..#.............#....##.......",
        ".................####.........",
        "..............................",
    };
    const POINT curve[] = {{2, 12}, {4, 1}, {12, 1}, {14, 8}, {16, 15}, {24, 15}, {26, 3}};
    std::vector<std::pair<double, double>> samples;
    for (int k = 0; k < 2; ++k) {
        const POINT* p = curve + 3 * k;
        for (int i = 0; i <= 400; ++i) {
            const double t = i / 400.0, u = 1.0 - t;
            const double w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
            samples.emplace_back(w[0] * p[0].x + w[1] * p[1].x + w[2] * p[2].x + w[3] * p[3].x,
                                 w[0] * p[0].y + w[1] * p[1].y + w[2] * p[2].y + w[3] * p[3].y);
        }
    }
    std::vector<std::pair<int, int>> drawn;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 30; ++x)
            if (expected[y][x] == '#') drawn.emplace_back(x, y);
    const auto near = [](double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by) <= 1.0; };
    for (const auto& [x, y] : drawn) {
        bool close = false;
        for (const auto& [sx, sy] : samples) close = close || near(x, y, sx, sy);
        EXPECT_TRUE(close) << "the table's pixel " << x << "," << y << " is off the curve";
    }
    for (const auto& [sx, sy] : samples) {
        if (near(sx, sy, 26, 3)) continue;  // the undrawn end
        bool close = false;
        for (const auto& [x, y] : drawn) close = close || near(x, y, sx, sy);
        EXPECT_TRUE(close) << "the curve at " << sx << "," << sy << " has no pixel in the table";
    }

    PaintBack(0);
    ASSERT_EQ(ovDraw::Bezier(curve, 7, RGB(255, 255, 255), 1), DD_OK);
    const hl::Image shot = Shot();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool want = y < 15 && x < 30 && expected[y][x] == '#';
            EXPECT_EQ(shot.At(x, y), want ? L().white : 0u) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ShapePixelsTest, testing::Values(ovtest::kRgb565, ovtest::kRgb555), ovtest::LayoutName);
