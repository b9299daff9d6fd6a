// Pens, brushes and shapes on a DC: where lines, fills and hatches land,
// clipping (a shape drawn on a small target equals the same shape drawn on a
// larger one, seen through the small one's window), coordinates at the ends
// of the 32-bit range, and the pen and brush objects' lifetime.

#include "platform/core/gdi_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace pd = ovPlatform::detail;

namespace {

constexpr std::uint16_t kGuard = 0xA5A5;  // the bytes past each row

// A 5-6-5 target whose rows are padded; the padding must stay untouched.
struct Canvas {
    Canvas(int w, int h, std::uint16_t fill = 0) : width(w), height(h), pitch(w + 3), pixels(pitch * h, kGuard)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels[y * pitch + x] = fill;
        dc = pd::NewTargetDc(DcKind::Surface, reinterpret_cast<std::uint8_t*>(pixels.data()), w, h, pitch * 2,
                             ovPlatform::kLayout565, nullptr);
    }
    ~Canvas() { pd::FreeDc(dc); }
    std::uint16_t At(int x, int y) const { return pixels[y * pitch + x]; }
    bool GuardsIntact() const
    {
        for (int y = 0; y < height; ++y)
            for (int x = width; x < pitch; ++x)
                if (pixels[y * pitch + x] != kGuard) return false;
        return true;
    }
    int Count(std::uint16_t value) const
    {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) n += At(x, y) == value;
        return n;
    }

    int width, height, pitch;
    std::vector<std::uint16_t> pixels;
    HDC dc;
};

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr std::uint16_t kRedRaw = 0xF800;
constexpr std::uint16_t kWhiteRaw = 0xFFFF;

// Selects a new pen and brush into a DC and puts the old ones back (and
// frees the new ones) when it goes.
struct Tools {
    Tools(HDC dc, int penWidth, LOGBRUSH brush) : dc(dc)
    {
        pen = CreatePen(PS_SOLID, penWidth, kRed);
        this->brush = CreateBrushIndirect(&brush);
        oldPen = SelectObject(dc, pen);
        oldBrush = SelectObject(dc, this->brush);
    }
    ~Tools()
    {
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        EXPECT_TRUE(DeleteObject(pen));
        EXPECT_TRUE(DeleteObject(brush));
    }
    HDC dc;
    HGDIOBJ pen, brush, oldPen, oldBrush;
};

}  // namespace

TEST(GdiShapes, OnePixelLinesLeaveTheirEndUndrawn)
{
    Canvas c(20, 12);
    Tools tools(c.dc, 1, LOGBRUSH{BS_HOLLOW, 0, 0});
    MoveToEx(c.dc, 0, 0, nullptr);
    EXPECT_TRUE(LineTo(c.dc, 10, 0));
    for (int x = 0; x < 10; ++x) EXPECT_EQ(c.At(x, 0), kRedRaw) << x;
    EXPECT_EQ(c.At(10, 0), 0);
    POINT previous{};
    MoveToEx(c.dc, 3, 3, &previous);
    EXPECT_EQ(previous.x, 10);
    // A steep line steps along y and rounds x: (3,3) to (5,10) covers rows 3..9.
    LineTo(c.dc, 5, 10);
    EXPECT_EQ(c.Count(kRedRaw), 10 + 7);
    EXPECT_EQ(c.At(3, 3), kRedRaw);
    EXPECT_EQ(c.At(5, 9), kRedRaw);
    EXPECT_EQ(c.At(5, 10), 0);
    // A zero-length line draws nothing.
    LineTo(c.dc, 5, 10);
    EXPECT_EQ(c.At(5, 10), 0);
}

TEST(GdiShapes, WidePensCoverTheirWidthWithRoundEnds)
{
    struct Case {
        int width;
        int firstRow, lastRow;  // rows covered at the line's middle
    } cases[] = {{2, 10, 11}, {3, 9, 11}, {4, 9, 12}, {7, 7, 13}};
    for (const Case& k : cases) {
        Canvas c(40, 24);
        Tools tools(c.dc, k.width, LOGBRUSH{BS_HOLLOW, 0, 0});
        MoveToEx(c.dc, 10, 10, nullptr);
        LineTo(c.dc, 30, 10);
        for (int y = 0; y < 24; ++y)
            EXPECT_EQ(c.At(20, y) == kRedRaw, y >= k.firstRow && y <= k.lastRow) << k.width << " row " << y;
        // The end point is covered, and the round end reaches no further
        // than half the width past it.
        EXPECT_EQ(c.At(30, 10), kRedRaw) << k.width;
        EXPECT_EQ(c.At(30 + k.width / 2 + 1, 10), 0) << k.width;
    }
}

// Every shape drawn on a 37 x 29 target equals the same shape drawn on a
// 197 x 189 target with everything moved 80 pixels right and down, seen
// through the small target's window: clipping changes nothing visible, and
// nothing lands outside either target.
TEST(GdiShapes, ClippedShapesMatchUnclippedOnes)
{
    std::mt19937 rng(12);
    auto coordinate = [&] { return static_cast<int>(rng() % 240) - 100; };
    const LOGBRUSH brushes[] = {{BS_SOLID, RGB(0, 0, 255), 0},
                                {BS_HATCHED, RGB(0, 255, 0), HS_DIAGCROSS},
                                {BS_HATCHED, RGB(0, 255, 0), HS_CROSS},
                                {BS_HOLLOW, 0, 0}};
    for (int round = 0; round < 400; ++round) {
        const int shape = round % 4;
        const int penWidth = shape == 3 ? 1 + static_cast<int>(rng() % 3) : 1;
        const LOGBRUSH brush = brushes[rng() % 4];
        const bool opaque = rng() % 2;
        std::vector<POINT> points(shape == 2 ? 7 : 2 + rng() % 6);
        for (POINT& p : points) p = POINT{coordinate(), coordinate()};

        auto draw = [&](HDC dc, int shift) {
            Tools tools(dc, penWidth, brush);
            SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT);
            SetBkColor(dc, RGB(255, 255, 0));
            std::vector<POINT> moved = points;
            for (POINT& p : moved) p = POINT{p.x + shift, p.y + shift};
            switch (shape) {
            case 0: EXPECT_TRUE(Polygon(dc, moved.data(), static_cast<int>(moved.size()))); break;
            case 1: EXPECT_TRUE(Rectangle(dc, moved[0].x, moved[0].y, moved[1].x, moved[1].y)); break;
            case 2: EXPECT_TRUE(PolyBezier(dc, moved.data(), 7)); break;
            default:
                MoveToEx(dc, moved[0].x, moved[0].y, nullptr);
                for (std::size_t i = 1; i < moved.size(); ++i) LineTo(dc, moved[i].x, moved[i].y);
            }
        };
        Canvas small(37, 29, 0x0841);
        Canvas large(197, 189, 0x0841);
        draw(small.dc, 0);
        draw(large.dc, 80);
        ASSERT_TRUE(small.GuardsIntact() && large.GuardsIntact()) << "round " << round;
        for (int y = 0; y < small.height; ++y)
            for (int x = 0; x < small.width; ++x)
                ASSERT_EQ(small.At(x, y), large.At(x + 80, y + 80))
                    << "round " << round << " shape " << shape << " at " << x << "," << y;
    }
}

TEST(GdiShapes, CoordinatesAtTheEndsOfTheRangeDrawOnlyTheirVisiblePart)
{
    Canvas c(30, 20);
    {
        Tools tools(c.dc, 1, LOGBRUSH{BS_SOLID, RGB(255, 255, 255), 0});
        MoveToEx(c.dc, INT_MIN, 5, nullptr);
        LineTo(c.dc, INT_MAX, 5);
        for (int x = 0; x < 30; ++x) EXPECT_EQ(c.At(x, 5), kRedRaw) << x;
        // A diagonal through the whole range passes every (k, k).
        MoveToEx(c.dc, -1000000000, -1000000000, nullptr);
        LineTo(c.dc, 1000000000, 1000000000);
        for (int k = 0; k < 20; ++k) EXPECT_EQ(c.At(k, k), kRedRaw) << k;
        EXPECT_EQ(c.Count(kRedRaw), 30 + 19);
        // A triangle around the target fills it.
        const POINT around[] = {{INT_MIN, INT_MIN}, {INT_MAX, 0}, {INT_MIN, INT_MAX}};
        EXPECT_TRUE(Polygon(c.dc, around, 3));
        EXPECT_EQ(c.Count(kWhiteRaw), 30 * 20);
        // A curve whose controls span the range still ends.
        const POINT curve[] = {{INT_MIN, 10}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}, {INT_MAX, 10}};
        EXPECT_TRUE(PolyBezier(c.dc, curve, 4));
        EXPECT_TRUE(Rectangle(c.dc, INT_MAX, INT_MAX, INT_MIN, INT_MIN));
    }
    {
        Tools tools(c.dc, 1000000, LOGBRUSH{BS_HOLLOW, 0, 0});
        MoveToEx(c.dc, -2000000000, 1999999999, nullptr);
        LineTo(c.dc, 2000000000, -2000000000);
        EXPECT_EQ(c.Count(kRedRaw), 30 * 20);
    }
    EXPECT_TRUE(c.GuardsIntact());
}

TEST(GdiShapes, AlternateFillAndHatchGaps)
{
    // A five-pointed star drawn in one path: the alternate rule leaves its
    // centre empty while the points are filled.
    const POINT star[] = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
    Canvas c(40, 40);
    {
        Tools tools(c.dc, 1, LOGBRUSH{BS_SOLID, RGB(255, 255, 255), 0});
        EXPECT_TRUE(Polygon(c.dc, star, 5));
    }
    EXPECT_EQ(c.At(20, 22), 0);
    EXPECT_EQ(c.At(20, 8), kWhiteRaw);

    // Hatch lines land on the diagonals through multiples of 8; the gaps take
    // the background in OPAQUE mode and keep the old pixels in TRANSPARENT.
    for (int mode : {OPAQUE, TRANSPARENT}) {
        Canvas h(24, 24, 0x0841);
        Tools tools(h.dc, 1, LOGBRUSH{BS_HATCHED, RGB(255, 255, 255), HS_DIAGCROSS});
        SetBkMode(h.dc, mode);
        SetBkColor(h.dc, RGB(0, 0, 255));
        Rectangle(h.dc, 0, 0, 24, 24);
        EXPECT_EQ(h.At(8, 8), kWhiteRaw);
        EXPECT_EQ(h.At(9, 6), kWhiteRaw);   // 9 + 6 = 15: the other diagonal
        EXPECT_EQ(h.At(9, 8), mode == OPAQUE ? 0x001F : 0x0841);
        EXPECT_EQ(h.At(0, 5), kRedRaw);     // the outline
    }
}

TEST(GdiShapes, InvertingTwiceRestoresAndRefusalsDrawNothing)
{
    Canvas c(16, 16);
    for (int i = 0; i < 16 * 16; ++i) c.pixels[(i / 16) * c.pitch + i % 16] = static_cast<std::uint16_t>(i * 2654435761u >> 7);
    const std::vector<std::uint16_t> before = c.pixels;
    const RECT r{-5, 3, 40, 9};
    EXPECT_TRUE(InvertRect(c.dc, &r));
    EXPECT_EQ(c.At(0, 3), static_cast<std::uint16_t>(~before[3 * c.pitch]));
    EXPECT_EQ(c.At(0, 2), before[2 * c.pitch]);
    EXPECT_TRUE(InvertRect(c.dc, &r));
    EXPECT_EQ(c.pixels, before);

    const POINT points[8] = {{0, 0}, {15, 15}, {0, 15}, {15, 0}, {3, 3}, {5, 5}, {7, 7}, {9, 9}};
    for (DWORD count : {0u, 1u, 2u, 3u, 5u, 6u, 8u}) EXPECT_FALSE(PolyBezier(c.dc, points, count)) << count;
    EXPECT_FALSE(Polygon(c.dc, points, 1));
    EXPECT_FALSE(Polygon(c.dc, nullptr, 3));
    EXPECT_EQ(c.pixels, before);
    EXPECT_EQ(CreatePen(3, 1, 0), nullptr);
    const LOGBRUSH badHatch{BS_HATCHED, 0, 6};
    EXPECT_EQ(CreateBrushIndirect(&badHatch), nullptr);
}

TEST(GdiShapes, SelectedPensAndBrushesAreNotDeleted)
{
    const pd::PenBrushCounts start = pd::CountPensAndBrushes();
    HPEN pen = CreatePen(PS_SOLID, 2, kRed);
    {
        Canvas a(4, 4);
        Canvas b(4, 4);
        HGDIOBJ stock = SelectObject(a.dc, pen);
        ASSERT_NE(stock, nullptr);
        EXPECT_FALSE(DeleteObject(stock));  // the stock pen is never freed
        SelectObject(b.dc, pen);
        EXPECT_FALSE(DeleteObject(pen));
        EXPECT_EQ(SelectObject(a.dc, nullptr), nullptr);  // not an object: nothing changes
        EXPECT_EQ(pd::CountPensAndBrushes().alive, start.alive + 1);
    }  // both DCs freed with the pen still selected
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(pd::CountPensAndBrushes().alive, start.alive);
    EXPECT_EQ(pd::CountPensAndBrushes().created, start.created + 1);
}

namespace {

// The polygon as it was first drawn, kept to check the row sweep against:
// for every target row every edge is tested, the crossings found with exact
// 128-bit arithmetic, sorted and paired; then the outline, one pen line per
// edge as LineTo draws it.
void ReferencePolygon(Canvas& c, const std::vector<POINT>& points, std::uint16_t fillRaw)
{
    using i64 = long long;
    using i128 = __int128;
    const auto floorDiv = [](i128 a, i128 b) {
        i128 q = a / b;
        if (a % b != 0 && a < 0) --q;
        return q;
    };
    const int count = static_cast<int>(points.size());
    std::vector<i64> crossings;
    for (i64 y = 0; y < c.height; ++y) {
        crossings.clear();
        for (int i = 0; i < count; ++i) {
            const POINT& a = points[i];
            const POINT& b = points[(i + 1) % count];
            if (a.y == b.y || y < std::min(a.y, b.y) || y >= std::max(a.y, b.y)) continue;
            // ceil(X - 1/2) where the edge crosses y + 1/2.
            i128 num = i128(2 * (y - a.y) + 1) * (i64(b.x) - a.x) - (i64(b.y) - a.y);
            i128 den = i128(2) * (i64(b.y) - a.y);
            if (den < 0) {
                num = -num;
                den = -den;
            }
            crossings.push_back(a.x - static_cast<i64>(floorDiv(-num, den)));
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
            for (i64 x = std::max<i64>(crossings[k], 0); x < std::min<i64>(crossings[k + 1], c.width); ++x)
                c.pixels[y * c.pitch + x] = fillRaw;
    }
    for (int i = 0; i < count; ++i) {
        MoveToEx(c.dc, points[i].x, points[i].y, nullptr);
        LineTo(c.dc, points[(i + 1) % count].x, points[(i + 1) % count].y);
    }
}

}  // namespace

// Random polygons (a few points or thousands; on a coarse grid, so edges are
// horizontal, vertical or repeated; around the target; across the whole
// 32-bit range) with thin and wide pens: the fill and outline cover exactly
// the pixels of the first, plain algorithm.
TEST(GdiShapes, PolygonsMatchTheRowByRowReference)
{
    std::mt19937 rng(2024);
    const int penWidths[] = {1, 1, 2, 3, 6, 25};
    for (int round = 0; round < 500; ++round) {
        const int kind = round % 5;
        const int count = kind == 4 ? 2 + static_cast<int>(rng() % 3000) : 2 + static_cast<int>(rng() % 12);
        std::vector<POINT> points(count);
        for (POINT& p : points) {
            switch (kind) {
            case 0: p = POINT{static_cast<int>(rng() % 8) * 9 - 10, static_cast<int>(rng() % 7) * 8 - 6}; break;
            case 1: p = POINT{static_cast<int>(rng() % 90) - 20, static_cast<int>(rng() % 70) - 15}; break;
            case 2: p = POINT{static_cast<int>(rng() % 4001) - 2000, static_cast<int>(rng() % 4001) - 2000}; break;
            case 3: p = POINT{static_cast<int>(rng()), static_cast<int>(rng())}; break;
            default: p = POINT{static_cast<int>(rng() % 53), static_cast<int>(rng() % 41)}; break;
            }
        }
        const int pen = penWidths[rng() % 6];
        Canvas drawn(53, 41, 0x0841);
        Canvas reference(53, 41, 0x0841);
        {
            Tools tools(drawn.dc, pen, LOGBRUSH{BS_SOLID, RGB(0, 0, 255), 0});
            ASSERT_TRUE(Polygon(drawn.dc, points.data(), count));
        }
        {
            Tools tools(reference.dc, pen, LOGBRUSH{BS_HOLLOW, 0, 0});
            ReferencePolygon(reference, points, 0x001F);
        }
        ASSERT_TRUE(drawn.GuardsIntact());
        for (int y = 0; y < drawn.height; ++y)
            for (int x = 0; x < drawn.width; ++x)
                ASSERT_EQ(drawn.At(x, y), reference.At(x, y))
                    << "round " << round << " kind " << kind << " points " << count << " pen " << pen << " at " << x
                    << "," << y;
    }
}
