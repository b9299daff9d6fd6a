// Tests of the engine's own text layout: wrapping and hanging punctuation,
// line ends, near-black colours, the stop at bottom, shadow and thickening,
// smooth text in segments, the 2:1 reduction at 16, 24 and 32 bits, the
// reveal, composing without copying, and the layout's limits (the record
// table, oversized glyphs, the buffer's width and height, other depths,
// truncated text). Read back from a headless 180 x 360 display.

#include "draw/draw.h"
#include "draw/objects.h"
#include "draw/text/text.h"
#include "platform/gdi_text.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "sound/sound.h"
#include "system/system.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

namespace hl = ovPlatform::headless;

constexpr char kKan[] = "\x8A\xBF";  // 漢
constexpr char kJi[] = "\x8E\x9A";   // 字
constexpr char kComma[] = "\x81" "A";  // 、
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr std::uint16_t kNavy565 = 0x0010;

std::string Repeat(const char* s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

std::uint16_t Pack565(COLORREF c)
{
    return static_cast<std::uint16_t>(((GetRValue(c) >> 3) << 11) | ((GetGValue(c) >> 2) << 5) | (GetBValue(c) >> 3));
}

// Bounds of the pixels of an image for which pred holds; left > right when none.
template <class Pred>
RECT Bounds(const hl::Image& image, Pred pred)
{
    RECT r{image.width, image.height, -1, -1};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (pred(image.At(x, y))) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x);
                r.bottom = std::max<LONG>(r.bottom, y);
            }
    return r;
}

bool AnyIn(const hl::Image& image, int left, int top, int right, int bottom, std::uint32_t not_value = 0)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (image.At(x, y) != not_value) return true;
    return false;
}

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override { StartDisplay(16); }
    void TearDown() override { StopDisplay(); }

    void StartDisplay(int depth, int fullScreenDepth = 0)
    {
        ASSERT_TRUE(ovPlatform::Start("headless"));
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "LAYOUTTEST";
        RegisterClassA(&wc);
        ovSystem::WindowHandle = CreateWindowExA(0, "LAYOUTTEST", "layout", WS_POPUP, 0, 0, 180, 360, nullptr,
                                                 nullptr, nullptr, nullptr);
        ShowWindow(ovSystem::WindowHandle, SW_SHOW);
        ovDraw::FullScreen = fullScreenDepth != 0 ? 1 : 0;
        if (fullScreenDepth != 0) ovDraw::SetDepth(fullScreenDepth, 0, 0);
        hl::SetDesktopDepth(depth);
        ASSERT_EQ(ovDraw::Screen(180, 360, 1), 1);
        ovSystem::FrameDelta = 0.0f;
    }

    static void StopDisplay()
    {
        ovDraw::detail::ReleaseFontDescription();
        ovSound::Close();
        ovDraw::ReleaseScreen();
        ovPlatform::Stop();
    }

    // 12-pixel Gothic on the back buffer, white text on red, transparent.
    static void OpenPlain()
    {
        ovDraw::BeginText(ovDraw::FACE_GOTHIC, 12, 0, 0, 0, 0);
        ovDraw::TextColor(kWhite, kRed, 1);
    }
    static void OpenBuffer(int size)
    {
        ovDraw::BeginBufferText(ovDraw::FACE_GOTHIC, size);
        ovDraw::TextColor(kWhite, kRed, 1);
    }

    // Width and height of a character in the open font.
    static SIZE Measure(const char* s)
    {
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32A(ovDraw::TextState.dc, s, static_cast<int>(std::strlen(s)), &size));
        return size;
    }

    static void FillSurface(IDirectDrawSurface* s, RECT* rect, std::uint32_t value)
    {
        DDBLTFX fx{};
        fx.dwSize = sizeof(fx);
        fx.dwFillColor = value;
        ASSERT_EQ(s->Blt(rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    }

    static hl::Image FontImage() { return hl::SurfaceImage(ovDraw::Objects[ovDraw::OBJECT_FONT].surface); }
    static hl::Image BufferImage() { return hl::SurfaceImage(ovDraw::Objects[ovDraw::OBJECT_FONT_BUFFER].surface); }
    static hl::Image BackImage() { return hl::SurfaceImage(ovDraw::BackBuffer); }
};

// * * * Wrapping * * *

TEST_F(LayoutTest, ProhibitedCharacterHangsPastTheLimitWhereAKanjiWraps)
{
    OpenPlain();
    const int w = Measure(kKan).cx;
    const int lh = Measure(kKan).cy;
    ASSERT_EQ(lh, 12);
    const int x = 10, y = 20, right = x + 2 * w + w / 2;  // the third character ends past right

    struct Case {
        const char* third;
        int records;  // 1 + characters that got a box
        int nextLeft, nextTop;
    } cases[] = {
        {kComma, 4, x, y + lh},  // 漢漢 + hanging 、 (no record), 字 starts the next line
        {kKan, 5, x, y + lh},    // 漢漢, then 漢 moves down; 字 follows it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.third);
        const std::string text = Repeat(kKan, 2) + c.third + kJi;
        ovDraw::FlowText(x, y, right, 200, text.c_str(), 0);
        ASSERT_EQ(ovDraw::CharacterCount, c.records);
        const RECT& moved = ovDraw::CharacterBoxes[3];
        EXPECT_EQ(moved.left, c.nextLeft);
        EXPECT_EQ(moved.top, c.nextTop);
        const bool hangs = c.third == kComma;
        const hl::Image font = FontImage();
        // Ink past the limit on the first line only when the comma hangs there.
        EXPECT_EQ(AnyIn(font, x + 2 * w, y, x + 3 * w, y + lh), hangs);
        EXPECT_EQ(ovDraw::CharacterBoxes[0].right, hangs ? x + 2 * w + Measure(kComma).cx : x + 2 * w);
    }
}

TEST_F(LayoutTest, GrowingBoxDoesNotMoveTheWrapLimit)
{
    OpenPlain();
    const int w = Measure(kKan).cx;
    const int x = 0, y = 0, right = 2 * w + w / 2;
    // Line 1: 漢漢 and a hanging comma that pushes the box's right past the
    // limit; line 2: 漢漢; the third 漢 still wraps to line 3.
    const std::string text = Repeat(kKan, 2) + kComma + Repeat(kKan, 3);
    ovDraw::FlowText(x, y, right, 200, text.c_str(), 0);
    ASSERT_EQ(ovDraw::CharacterCount, 6);
    EXPECT_GT(ovDraw::CharacterBoxes[0].right, right);
    EXPECT_EQ(ovDraw::CharacterBoxes[4].top, 12);
    EXPECT_EQ(ovDraw::CharacterBoxes[5].left, 0);
    EXPECT_EQ(ovDraw::CharacterBoxes[5].top, 24);
}

TEST_F(LayoutTest, EveryLineStartProhibitedCharacterHangsAndNoOtherDoes)
{
    OpenPlain();
    const int w = Measure(kKan).cx;
    const int x = 4, y = 10, right = x + 2 * w + 1;  // the third character ends past right
    struct Case {
        const char* character;
        bool hangs;
    } cases[] = {
        {"\x81" "A", true},  // 、
        {"\x81" "B", true},  // 。
        {"\x81" "C", true},  // ，
        {"\x81" "D", true},  // ．
        {"\x81" "E", true},  // ・
        {"\x81" "c", true},  // …
        {"\x81" "d", true},  // ‥
        {"\x81" "h", true},  // ”
        {"\x81" "f", true},  // ’
        {"\x81" "j", true},  // ）
        {"\x81" "v", true},  // 」
        {",", true},
        {".", true},
        {"\x81" "@", true},  // full-width space
        {" ", true},
        {"\x81" "i", false},  // （ opens: it begins the next line
        {"\x81" "u", false},  // 「
        {"\x81" "I", false},  // ！
        {kJi, false},
        {"a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        ASSERT_GE(Measure(c.character).cx, 2);
        const std::string text = Repeat(kKan, 2) + c.character + kJi;
        ovDraw::FlowText(x, y, right, 200, text.c_str(), 0);
        // A hanging character has no record; one that wraps is the first of line 2.
        ASSERT_EQ(ovDraw::CharacterCount, c.hangs ? 4 : 5);
        const RECT& third = ovDraw::CharacterBoxes[3];
        EXPECT_EQ(third.left, x);
        EXPECT_EQ(third.top, y + 12);
        EXPECT_EQ(ovDraw::CharacterBoxes[0].right > x + 2 * w, c.hangs);
    }
}

TEST_F(LayoutTest, CharacterEndingExactlyAtTheLimitStaysInFlowTextAndWrapsInSmoothText)
{
    const std::string text = Repeat(kKan, 3);
    OpenPlain();
    const int w = Measure(kKan).cx;
    ovDraw::FlowText(0, 0, 2 * w, 200, text.c_str(), 0);
    ovDraw::EndText();
    ASSERT_EQ(ovDraw::CharacterCount, 4);
    EXPECT_EQ(ovDraw::CharacterBoxes[2].top, 0);
    EXPECT_EQ(ovDraw::CharacterBoxes[2].right, 2 * w);
    EXPECT_EQ(ovDraw::CharacterBoxes[3].top, 12);

    OpenBuffer(12);
    const SIZE m = Measure(kKan);
    ASSERT_EQ(m.cx % 2, 0);
    ovDraw::SmoothText(0, 0, m.cx, 200, text.c_str(), 0);  // two characters end at m.cx / 2 * 2
    ovDraw::EndBufferText();
    ASSERT_EQ(ovDraw::CharacterCount, 4);
    EXPECT_EQ(ovDraw::CharacterBoxes[1].top, 0);
    EXPECT_EQ(ovDraw::CharacterBoxes[2].left, 0);
    EXPECT_EQ(ovDraw::CharacterBoxes[2].top, m.cy / 2);
}

TEST_F(LayoutTest, LineHeightNeverShrinksInFlowTextAndRestartsPerLineInSmoothText)
{
    // An empty line ("\n" alone) measures 0 x 0.
    const std::string text = std::string(kKan) + "\n\n" + kJi;
    OpenPlain();
    // Shadow and heighten make each character 14 high over a 12-pixel line:
    // the line height grows to 14 and stays 14 for the empty line.
    ovDraw::FlowText(0, 0, 170, 200, text.c_str(), ovDraw::TEXT_SHADOW | ovDraw::TEXT_HEIGHTEN);
    ovDraw::EndText();
    ASSERT_EQ(ovDraw::CharacterCount, 3);
    EXPECT_EQ(ovDraw::CharacterBoxes[2].top, 28);

    OpenBuffer(12);
    const int H = Measure(kKan).cy;
    ASSERT_EQ(H, 24);
    // Shadow: 26 units on the first line (13 pixels), the 24 units of the
    // font on the empty line (12 pixels).
    ovDraw::SmoothText(0, 0, 170, 200, text.c_str(), ovDraw::TEXT_SHADOW);
    ovDraw::EndBufferText();
    ASSERT_EQ(ovDraw::CharacterCount, 3);
    EXPECT_EQ(ovDraw::CharacterBoxes[2].top, 13 + 12);
}

TEST_F(LayoutTest, NewlineStartsALineWithoutARecord)
{
    OpenPlain();
    const int w = Measure(kKan).cx;
    const std::string text = std::string(kKan) + "\n" + kJi;
    ovDraw::FlowText(5, 7, 170, 200, text.c_str(), 0);
    ASSERT_EQ(ovDraw::CharacterCount, 3);
    const RECT& second = ovDraw::CharacterBoxes[2];
    EXPECT_EQ(second.left, 5);
    EXPECT_EQ(second.top, 7 + 12);
    EXPECT_EQ(second.right, 5 + w);
    EXPECT_EQ(second.bottom, 7 + 24);
}

TEST_F(LayoutTest, LineIsBegunOnlyWhenItEndsAboveBottom)
{
    OpenPlain();
    const int w = Measure(kKan).cx;
    const std::string text = Repeat(kKan, 20);
    struct Case {
        int bottom;
        std::size_t lines;
    } cases[] = {{30 + 24, 1}, {30 + 25, 2}};
    for (const Case& c : cases) {
        ovDraw::FlowText(0, 30, 4 * w, c.bottom, text.c_str(), 0);
        std::set<LONG> tops;
        for (int k = 1; k < ovDraw::CharacterCount; ++k) tops.insert(ovDraw::CharacterBoxes[k].top);
        EXPECT_EQ(tops.size(), c.lines) << "bottom " << c.bottom;
        EXPECT_EQ(*tops.begin(), 30);
    }
}

TEST_F(LayoutTest, NearBlackColoursAreDrawnRaisedAndTheCallersAreKept)
{
    // Text and shadow (background) colours: all three channels below 16 are
    // drawn as (16, 16, 16); one channel at 16 or more is drawn as given.
    struct Case {
        COLORREF text, back;
        COLORREF drawnText, drawnBack;
    } cases[] = {
        {RGB(10, 10, 10), RGB(200, 0, 0), RGB(16, 16, 16), RGB(200, 0, 0)},
        {RGB(255, 255, 255), RGB(0, 0, 8), RGB(255, 255, 255), RGB(16, 16, 16)},
        {RGB(10, 10, 20), RGB(0, 16, 0), RGB(10, 10, 20), RGB(0, 16, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FillSurface(ovDraw::BackBuffer, nullptr, kNavy565);
        ovDraw::BeginText(ovDraw::FACE_GOTHIC, 12, 0, 0, 0, 0);
        ovDraw::TextColor(c.text, c.back, 1);
        ovDraw::FlowText(0, 0, 170, 100, kKan, ovDraw::TEXT_SHADOW);
        ovDraw::EndText();
        EXPECT_EQ(ovDraw::TextState.textColor, c.text);
        EXPECT_EQ(ovDraw::TextState.backColor, c.back);
        const hl::Image back = BackImage();
        int ink = 0, shade = 0;
        for (std::uint32_t px : back.pixels) {
            if (px == kNavy565) continue;
            if (px == Pack565(c.drawnText)) ++ink;
            else if (px == Pack565(c.drawnBack)) ++shade;
            else ADD_FAILURE() << "pixel " << px;
        }
        EXPECT_GT(ink, 10);
        EXPECT_GT(shade, 10);
    }
}

TEST_F(LayoutTest, LayoutLeavesTextOpenWithTheCallersColours)
{
    // Near-black colours, opaque: after the layout PutText draws with the
    // colours given, not with the raised ones the layout drew with.
    const COLORREF ink = RGB(8, 8, 8), box = RGB(0, 0, 8);
    ovDraw::BeginText(ovDraw::FACE_GOTHIC, 12, 0, 0, 0, 0);
    ovDraw::TextColor(ink, box, 0);
    const int w = Measure(kKan).cx;
    ovDraw::FlowText(0, 0, 170, 100, kKan, 0);
    ASSERT_EQ(ovDraw::TextState.surface, ovDraw::BackBuffer);
    ovDraw::PutText(0, 200, kKan);
    ovDraw::EndText();
    const hl::Image back = BackImage();
    EXPECT_EQ(back.At(0, 200), Pack565(box));
    int inked = 0;
    for (int y = 200; y < 212; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t px = back.At(x, y);
            EXPECT_TRUE(px == Pack565(box) || px == Pack565(ink)) << x << "," << y << ": " << px;
            inked += px == Pack565(ink);
        }
    EXPECT_GT(inked, 10);
}

// * * * Shadow and thickening * * *

TEST_F(LayoutTest, ShadowWithWidenAndHeightenSitsTwoPixelsOrThreeBufferUnitsAway)
{
    const int flags = ovDraw::TEXT_SHADOW | ovDraw::TEXT_WIDEN | ovDraw::TEXT_HEIGHTEN;
    const std::uint32_t white = Pack565(kWhite), red = Pack565(kRed);
    {
        OpenPlain();
        const SIZE m = Measure(kKan);
        ovDraw::ComposeText(20, 20, 170, 200, kKan, flags);
        ASSERT_EQ(ovDraw::CharacterCount, 2);
        const RECT& box = ovDraw::CharacterBoxes[1];
        EXPECT_EQ(box.right - box.left, m.cx + 2);
        EXPECT_EQ(box.bottom - box.top, m.cy + 2);
        // The text is drawn at offsets 0 and 1, the shadow at 2: its far
        // edges lie one pixel beyond the text's.
        const hl::Image font = FontImage();
        const RECT text = Bounds(font, [&](std::uint32_t v) { return v == white; });
        const RECT shadow = Bounds(font, [&](std::uint32_t v) { return v == red; });
        EXPECT_EQ(shadow.right, text.right + 1);
        EXPECT_EQ(shadow.bottom, text.bottom + 1);
        ovDraw::EndText();
    }
    {
        OpenBuffer(12);
        ovDraw::ComposeSmoothText(20, 20, 170, 200, kKan, flags);
        // The last segment stays in the buffer: text at 0 and 1, shadow at 3.
        const hl::Image buffer = BufferImage();
        const RECT text = Bounds(buffer, [&](std::uint32_t v) { return v == white; });
        const RECT shadow = Bounds(buffer, [&](std::uint32_t v) { return v == red; });
        ASSERT_GE(text.right, 0);
        EXPECT_EQ(shadow.right, text.right + 2);
        EXPECT_EQ(shadow.bottom, text.bottom + 2);
        ovDraw::EndBufferText();
    }
}

// * * * Smooth text * * *

TEST_F(LayoutTest, SmoothLineLongerThanHalfTheDisplayIsReducedInSegments)
{
    OpenBuffer(12);
    int W = Measure(kKan).cx;
    W += W & 1;
    // A segment holds the characters that end inside the 180-unit buffer.
    int perSegment = 0;
    while ((perSegment + 1) * W < 180) ++perSegment;
    ASSERT_LT(perSegment, 10);
    FillSurface(ovDraw::BackBuffer, nullptr, 0);
    ovDraw::SmoothText(0, 0, 180, 360, Repeat(kKan, 10).c_str(), 0);
    ASSERT_EQ(ovDraw::CharacterCount, 11);
    const int split = perSegment * W / 2;
    const RECT& first = ovDraw::CharacterBoxes[perSegment + 1];  // the first of the second segment
    EXPECT_EQ(first.left, split);
    EXPECT_EQ(first.top, 0);
    const hl::Image back = BackImage();
    EXPECT_TRUE(AnyIn(back, 0, 0, split, 12));
    EXPECT_TRUE(AnyIn(back, split, 0, 180, 12));
    // Edges are mixed, not just on and off: more than two values are drawn.
    std::set<std::uint32_t> values(back.pixels.begin(), back.pixels.end());
    EXPECT_GT(values.size(), 3u);
}

TEST_F(LayoutTest, SmoothTextDrawsEachCharacterAtItsPlaceInTheBuffer)
{
    // The last segment stays in the buffer: the same pixels as the two
    // characters drawn there directly from (0, 0) at their advance.
    OpenBuffer(12);
    int W = Measure(kKan).cx;
    W += W & 1;
    const std::string text = std::string(kKan) + kJi;
    ovDraw::ComposeSmoothText(0, 0, 170, 200, text.c_str(), 0);
    const hl::Image composed = BufferImage();
    ovDraw::ClearObject(ovDraw::OBJECT_FONT_BUFFER);
    ASSERT_TRUE(TextOutA(ovDraw::TextState.dc, 0, 0, kKan, 2));
    ASSERT_TRUE(TextOutA(ovDraw::TextState.dc, W, 0, kJi, 2));
    ovDraw::EndBufferText();
    const hl::Image direct = BufferImage();
    EXPECT_TRUE(AnyIn(direct, 0, 0, 180, 30));
    EXPECT_EQ(composed.pixels, direct.pixels);
}

TEST_F(LayoutTest, SmoothTextRoundsOddWidthsUp)
{
    // A character whose double-size width is odd, at some size.
    std::string odd;
    int size = 0, W = 0;
    for (int s = 6; s <= 20 && odd.empty(); ++s) {
        OpenBuffer(s);
        for (const char* c : {"a", "i", "1", "m", "W", kKan})
            if (Measure(c).cx % 2 == 1) {
                odd = c;
                size = s;
                W = Measure(c).cx;
                break;
            }
        ovDraw::EndBufferText();
    }
    ASSERT_FALSE(odd.empty());
    OpenBuffer(size);
    ovDraw::SmoothText(10, 0, 170, 200, (odd + odd).c_str(), 0);
    ovDraw::EndBufferText();
    ASSERT_EQ(ovDraw::CharacterCount, 3);
    EXPECT_EQ(ovDraw::CharacterBoxes[1].right, 10 + (W + 1) / 2);
    EXPECT_EQ(ovDraw::CharacterBoxes[2].left, 10 + (W + 1) / 2);
}

TEST_F(LayoutTest, SmoothLineCrossingBottomIsCutThere)
{
    OpenBuffer(12);
    FillSurface(ovDraw::BackBuffer, nullptr, 0);
    ovDraw::ComposeSmoothText(0, 2, 170, 8, kKan, 0);
    ovDraw::EndBufferText();
    EXPECT_EQ(ovDraw::CharacterBoxes[0].bottom, 8);
    const hl::Image font = FontImage();
    EXPECT_TRUE(AnyIn(font, 0, 7, 180, 8));
    EXPECT_FALSE(AnyIn(font, 0, 8, 180, 360));
}

TEST_F(LayoutTest, BufferIsClearedBetweenSegments)
{
    OpenBuffer(12);
    int W = Measure(kKan).cx;
    W += W & 1;
    int n = 0;
    while ((n + 1) * W < 180) ++n;
    // n kanji fill the first segment; a full-width space, blank, is the second.
    const std::string text = Repeat(kKan, n) + "\x81" "@";
    FillSurface(ovDraw::BackBuffer, nullptr, 0);
    ovDraw::ComposeSmoothText(0, 0, 180, 360, text.c_str(), 0);
    ovDraw::EndBufferText();
    ASSERT_EQ(ovDraw::CharacterCount, n + 2);
    const hl::Image font = FontImage();
    EXPECT_TRUE(AnyIn(font, 0, 0, n * W / 2, 12));
    EXPECT_FALSE(AnyIn(font, n * W / 2, 0, 180, 360));
}

TEST_F(LayoutTest, SmoothLineInSeveralSegmentsLosesNoCharacter)
{
    OpenBuffer(12);
    const std::string text = Repeat(kKan, 24);  // three segments on one line, then a second line
    FillSurface(ovDraw::BackBuffer, nullptr, 0);
    ovDraw::ComposeSmoothText(0, 0, 170, 360, text.c_str(), 0);
    ovDraw::EndBufferText();
    ASSERT_EQ(ovDraw::CharacterCount, 25);
    const hl::Image font = FontImage();
    std::set<LONG> tops;
    for (int k = 1; k <= 24; ++k) {
        const RECT& r = ovDraw::CharacterBoxes[k];
        tops.insert(r.top);
        if (k > 1 && ovDraw::CharacterBoxes[k - 1].top == r.top) {
            EXPECT_EQ(r.left, ovDraw::CharacterBoxes[k - 1].right) << k;
        }
        // Every character is there: ink in its box, its left and right halves.
        const LONG mid = (r.left + r.right) / 2;
        EXPECT_TRUE(AnyIn(font, r.left, r.top, mid, r.bottom)) << k;
        EXPECT_TRUE(AnyIn(font, mid, r.top, r.right, r.bottom)) << k;
    }
    EXPECT_EQ(tops.size(), 2u);
}

TEST_F(LayoutTest, ReductionIsClippedAtEverySideWithTheSourceMovedAlong)
{
    IDirectDrawSurface* buffer = ovDraw::Objects[ovDraw::OBJECT_FONT_BUFFER].surface;
    const std::uint32_t grey = (16u << 11) | (16u << 6) | 16u;
    ovDraw::SetClip(20, 30, 60, 70);
    // The whole buffer covered: only the clip rectangle is written.
    FillSurface(buffer, nullptr, grey);
    ovDraw::ClearObject(ovDraw::OBJECT_FONT);
    ASSERT_EQ(ovDraw::ReduceLine(0, 0, 0, 0, 180, 180), 1);
    const RECT written = Bounds(FontImage(), [](std::uint32_t v) { return v != 0; });
    EXPECT_EQ(written.left, 20);
    EXPECT_EQ(written.top, 30);
    EXPECT_EQ(written.right, 59);
    EXPECT_EQ(written.bottom, 69);
    // Single samples keep their places when the clip cuts the left and top.
    ovDraw::ClearObject(ovDraw::OBJECT_FONT_BUFFER);
    ovDraw::ClearObject(ovDraw::OBJECT_FONT);
    const POINT samples[] = {{50, 70}, {118, 138}, {38, 60}, {120, 140}};  // -> (25, 35), (59, 69), outside, outside
    for (const POINT& p : samples) {
        RECT dot{p.x, p.y, p.x + 1, p.y + 1};
        FillSurface(buffer, &dot, grey);
    }
    ASSERT_EQ(ovDraw::ReduceLine(0, 0, 0, 0, 180, 180), 1);
    const hl::Image font = FontImage();
    std::set<std::pair<int, int>> seen;
    for (int y = 0; y < font.height; ++y)
        for (int x = 0; x < font.width; ++x)
            if (font.At(x, y) != 0) seen.insert({x, y});
    const std::set<std::pair<int, int>> expected = {{25, 35}, {59, 69}};
    EXPECT_EQ(seen, expected);
    ovDraw::SetClip(0, 0, 180, 360);
}

// (value of every channel in a covered 3 x 3 block, expected result;
// a single covered sample, the back buffer under it, expected result)
struct ReductionCase {
    int depth;
    std::uint32_t full, fullOut;
    std::uint32_t single, under, singleOut;
};

TEST_F(LayoutTest, ReductionWeighsCoverageAgainstTheBackBuffer)
{
    const ReductionCase cases[] = {
        {16, 16, 21, 31, 0, 7},        // (9 * 16 + 31) / 8; (31 + 31) / 8
        {16, 16, 21, 31, 8, 14},       // (31 + 31 + 7 * 8) / 8
        {24, 128, 175, 255, 0, 63},    // (9 * 128 + 255) / 8; (255 + 255) / 8
        {32, 128, 175, 255, 64, 119},  // (255 + 255 + 7 * 64) / 8
    };
    for (const ReductionCase& c : cases) {
        SCOPED_TRACE(c.depth);
        StopDisplay();
        StartDisplay(c.depth);
        // Grey of one channel value at this depth.
        auto grey = [&](std::uint32_t v) -> std::uint32_t {
            if (c.depth == 16) return (v << 11) | (v << 6) | v;
            return v * 0x010101u;
        };
        auto channel = [&](std::uint32_t px) -> std::uint32_t {
            return c.depth == 16 ? (px >> 11) & 31 : (px >> 16) & 255;
        };
        IDirectDrawSurface* buffer = ovDraw::Objects[ovDraw::OBJECT_FONT_BUFFER].surface;
        ovDraw::ClearObject(ovDraw::OBJECT_FONT_BUFFER);
        ovDraw::ClearObject(ovDraw::OBJECT_FONT);
        FillSurface(ovDraw::BackBuffer, nullptr, grey(c.under));
        RECT block{9, 9, 12, 12};  // around source (10, 10): destination (5, 5)
        FillSurface(buffer, &block, grey(c.full));
        RECT dot{30, 30, 31, 31};  // source (30, 30) alone: destination (15, 15)
        FillSurface(buffer, &dot, grey(c.single));
        ASSERT_EQ(ovDraw::ReduceLine(0, 0, 0, 0, 60, 60), 1);
        const hl::Image font = FontImage();
        EXPECT_EQ(font.At(5, 5), grey(c.fullOut));
        EXPECT_EQ(channel(font.At(15, 15)), c.singleOut);
        EXPECT_EQ(font.At(20, 20), 0u);  // nothing covered: left transparent
    }
}

TEST_F(LayoutTest, VectorReductionMatchesThePixelByPixelOne)
{
    // A buffer of sparse strokes in a few colours and some noise, over a
    // back buffer that is not uniform either.
    IDirectDrawSurface* buffer = ovDraw::Objects[ovDraw::OBJECT_FONT_BUFFER].surface;
    ovDraw::ClearObject(ovDraw::OBJECT_FONT_BUFFER);
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    const std::uint32_t colours[] = {0xFFFF, 0xF800, 0x07E0, 0x0841};
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 180; ++x) {
            const std::uint32_t roll = next() % 10;
            if (roll < 6) continue;
            RECT dot{x, y, x + 1, y + 1};
            FillSurface(buffer, &dot, roll == 9 ? next() : colours[roll - 6]);
        }
    for (int y = 0; y < 360; y += 4) {
        RECT band{0, y, 180, y + 4};
        FillSurface(ovDraw::BackBuffer, &band, next());
    }
    struct Call {
        int x, y, left, top, right, bottom;
    } calls[] = {{0, 0, 0, 0, 180, 200}, {7, 3, 3, 5, 177, 151}, {-5, 10, 0, 1, 61, 40}, {150, 0, 0, 0, 180, 20}};
    for (const Call& c : calls) {
        SCOPED_TRACE(c.x);
        std::vector<std::uint32_t> results[3];
        for (int kernel = 0; kernel < 3; ++kernel) {
            ovDraw::detail::ReduceKernel = kernel;
            ovDraw::ClearObject(ovDraw::OBJECT_FONT);
            ASSERT_EQ(ovDraw::ReduceLine(c.x, c.y, c.left, c.top, c.right, c.bottom), 1);
            results[kernel] = FontImage().pixels;
        }
        ovDraw::detail::ReduceKernel = 0;
        EXPECT_TRUE(AnyIn(FontImage(), 0, 0, 180, 360));
        EXPECT_EQ(results[0], results[1]);
        EXPECT_EQ(results[2], results[1]);
    }
}

// * * * Reveal and compose * * *

TEST_F(LayoutTest, ComposeLeavesTheBackBufferUntilARevealOrPut)
{
    for (int smooth = 0; smooth < 2; ++smooth) {
        SCOPED_TRACE(smooth);
        FillSurface(ovDraw::BackBuffer, nullptr, kNavy565);
        const std::vector<std::uint32_t> before = BackImage().pixels;
        if (smooth) OpenBuffer(12);
        else OpenPlain();
        if (smooth) ovDraw::ComposeSmoothText(10, 10, 170, 200, kKan, 0);
        else ovDraw::ComposeText(10, 10, 170, 200, kKan, 0);
        EXPECT_EQ(ovDraw::TextCopyFlag, 1);
        if (smooth) ovDraw::EndBufferText();
        else ovDraw::EndText();
        EXPECT_EQ(BackImage().pixels, before);
        EXPECT_TRUE(AnyIn(FontImage(), 0, 0, 180, 360));
        EXPECT_EQ(ovDraw::RevealText(0.0f), 1);  // the whole box at once
        EXPECT_NE(BackImage().pixels, before);
    }
}

TEST_F(LayoutTest, RevealShowsTheKthCharacterAfterKPlusOneSteps)
{
    OpenPlain();
    const std::string text = std::string(kKan) + kJi + kKan;
    ovDraw::ComposeText(0, 0, 170, 200, text.c_str(), 0);
    ovDraw::EndText();
    ASSERT_EQ(ovDraw::CharacterCount, 4);
    ovSystem::FrameDelta = 0.25f;
    for (int call = 1; call <= 6; ++call) {
        SCOPED_TRACE(call);
        FillSurface(ovDraw::BackBuffer, nullptr, kNavy565);
        const int done = ovDraw::RevealText(0.25f);
        EXPECT_EQ(done, call == 6 ? 1 : 0);
        const hl::Image back = BackImage();
        for (int k = 1; k <= 3; ++k) {
            const RECT& r = ovDraw::CharacterBoxes[k];
            EXPECT_EQ(AnyIn(back, r.left, r.top, r.right, r.bottom, kNavy565), call >= k + 2) << "character " << k;
        }
    }
    // A slower reveal waits: two frames of 0.25 for a 0.5-second step.
    OpenPlain();
    ovDraw::ComposeText(0, 0, 170, 200, text.c_str(), 0);
    ovDraw::EndText();
    for (int call = 0; call < 3; ++call) ovDraw::RevealText(0.5f);
    EXPECT_EQ(ovDraw::RevealCount, 1);
}

// * * * Limits * * *

TEST_F(LayoutTest, RecordsStopAtTheTableEndAndTheTextIsStillDrawn)
{
    OpenPlain();
    const int w = Measure("i").cx;
    ASSERT_GT(w, 0);
    const std::string text(3300, 'i');
    ovDraw::ComposeText(0, 0, 3400 * w, 360, text.c_str(), 0);
    ovDraw::EndText();
    ASSERT_EQ(ovDraw::CharacterCount, ov::MAX_CHAR_BOXES);
    EXPECT_EQ(ovDraw::CharacterBoxes[3199].left, 3198 * w);
    EXPECT_EQ(ovDraw::CharacterBoxes[0].right, 3300 * w);
    // The reveal reaches the last record, then copies the whole box.
    ovDraw::RevealCount = ovDraw::CharacterCount;
    ovSystem::FrameDelta = 1.0f;
    EXPECT_EQ(ovDraw::RevealText(1.0f), 0);
    EXPECT_EQ(ovDraw::RevealText(1.0f), 1);
}

TEST_F(LayoutTest, GlyphWiderThanTheBufferIsKeptClippedAndTheLayoutEnds)
{
    OpenBuffer(120);
    const int W = Measure(kKan).cx;
    ASSERT_GE(W, 180);
    const std::string text = std::string(kKan) + kJi;
    ovDraw::ComposeSmoothText(0, 0, 180, 360, text.c_str(), 0);
    EXPECT_EQ(ovDraw::CharacterCount, 1);
    const hl::Image font = FontImage();
    const int lineStep = Measure(kKan).cy / 2;
    EXPECT_TRUE(AnyIn(font, 0, 0, 90, lineStep));             // the first on its line, clipped to the buffer
    EXPECT_FALSE(AnyIn(font, 90, 0, 180, 360));
    EXPECT_TRUE(AnyIn(font, 0, lineStep, 90, 2 * lineStep));  // the second on the next
}

TEST_F(LayoutTest, CharacterHangingAcrossTheBufferEndIsDrawnWhole)
{
    OpenBuffer(12);
    int W = Measure(kKan).cx;
    W += W & 1;
    int n = 0;
    while ((n + 1) * W < 180) ++n;
    const int right = n * W / 2 + 1;
    const int at = n * W / 2;
    const char* hanging[] = {kComma, "\x81" "E", "\x81" "d", "\x81" "j"};  // 、・‥）
    for (const char* c : hanging) {
        SCOPED_TRACE(c);
        ASSERT_EQ(Measure(c).cx, Measure(kKan).cx);
        ASSERT_GT((n + 1) * W, 180);  // it meets the right limit and the buffer's end at once
        // The character alone at its place is what it must look like.
        FillSurface(ovDraw::BackBuffer, nullptr, 0);
        ovDraw::ComposeSmoothText(at, 0, 180, 360, c, 0);
        const hl::Image alone = FontImage();
        const std::string text = Repeat(kKan, n) + c + Repeat(kJi, 6);
        ovDraw::ComposeSmoothText(0, 0, right, 360, text.c_str(), 0);
        const hl::Image font = FontImage();
        int ink = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = at; x < at + W / 2; ++x) {
                ASSERT_EQ(font.At(x, y), alone.At(x, y)) << x << "," << y;
                ink += alone.At(x, y) != 0;
            }
        EXPECT_GT(ink, 3);
        EXPECT_EQ(ovDraw::CharacterBoxes[0].right, at + W / 2);
        EXPECT_EQ(ovDraw::CharacterBoxes[n + 1].top, 12);  // the next character begins line 2
    }
}

TEST_F(LayoutTest, ReductionReadsNoRowBeyondTheBuffer)
{
    IDirectDrawSurface* buffer = ovDraw::Objects[ovDraw::OBJECT_FONT_BUFFER].surface;
    IDirectDrawSurface* font = ovDraw::Objects[ovDraw::OBJECT_FONT].surface;
    FillSurface(buffer, nullptr, 0x1234);
    ovDraw::ClearObject(ovDraw::OBJECT_FONT);
    RECT below{0, 180, 180, 200};
    FillSurface(font, &below, 0x0F0F);
    // 400 source rows asked of a 360-row buffer.
    ASSERT_EQ(ovDraw::ReduceLine(0, 0, 0, 0, 180, 400), 1);
    const hl::Image image = FontImage();
    EXPECT_NE(image.At(0, 179), 0u);
    EXPECT_NE(image.At(0, 179), 0x0F0Fu);
    for (int x = 0; x < 180; ++x) ASSERT_EQ(image.At(x, 180), 0x0F0Fu) << x;

    // The tall line that asks for it: 120-unit font, 255 units of spacing.
    OpenBuffer(60);
    ovDraw::SmoothText(0, 0, 180, 360, kKan, 255);
    ovDraw::EndBufferText();
    EXPECT_EQ(ovDraw::CharacterBoxes[0].bottom, (120 + 255) / 2);
}

TEST_F(LayoutTest, ReductionFollowsTheSurfacesAndGivesUpOnAFailedLock)
{
    // A 16-bit full-screen mode over a 32-bit desktop: the pixels are 16-bit.
    StopDisplay();
    StartDisplay(32, 16);
    IDirectDrawSurface* buffer = ovDraw::Objects[ovDraw::OBJECT_FONT_BUFFER].surface;
    ovDraw::ClearObject(ovDraw::OBJECT_FONT);
    ovDraw::ClearObject(ovDraw::OBJECT_FONT_BUFFER);
    RECT block{9, 9, 12, 12};
    FillSurface(buffer, &block, (16u << 11) | (16u << 6) | 16u);
    ASSERT_EQ(ovDraw::ReduceLine(0, 0, 0, 0, 40, 40), 1);
    EXPECT_EQ(FontImage().At(5, 5), (21u << 11) | (21u << 6) | 21u);

    // Locks refused: nothing is written, and the smooth layout goes on
    // without its segments.
    ovDraw::ClearObject(ovDraw::OBJECT_FONT);
    hl::FailDisplayStep(ovPlatform::DisplayStep::Lock, 0);
    EXPECT_EQ(ovDraw::ReduceLine(0, 0, 0, 0, 40, 40), 0);
    EXPECT_FALSE(AnyIn(FontImage(), 0, 0, 180, 360));
    OpenBuffer(12);
    ovDraw::SmoothText(0, 0, 180, 360, kKan, 0);
    ovDraw::EndBufferText();
    EXPECT_EQ(ovDraw::CharacterCount, 2);
    EXPECT_FALSE(AnyIn(FontImage(), 0, 0, 180, 360));
}

TEST_F(LayoutTest, CoordinatesAtTheIntegersEndsDrawNothingAndDoNotOverflow)
{
    // Shadow, widen and heighten add up to 2 (3 in the buffer) to each
    // coordinate; the copy of the box and Put's clip add widths to them.
    const int flags = ovDraw::TEXT_SHADOW | ovDraw::TEXT_WIDEN | ovDraw::TEXT_HEIGHTEN;
    FillSurface(ovDraw::BackBuffer, nullptr, kNavy565);
    const std::vector<std::uint32_t> before = BackImage().pixels;
    const int far[] = {INT_MAX - 1, INT_MIN};
    for (int x : far)
        for (int y : far) {
            SCOPED_TRACE(x);
            SCOPED_TRACE(y);
            OpenPlain();
            ovDraw::FlowText(x, y, INT_MAX, INT_MAX, "\x8A\xBF\x81" "A", flags);
            ovDraw::EndText();
            OpenBuffer(12);
            ovDraw::SmoothText(x, y, INT_MAX, INT_MAX, "\x8A\xBF\x81" "A", flags);
            ovDraw::EndBufferText();
            ovDraw::Put(x, y, ovDraw::OBJECT_FONT, 0, 0, 100, 100);
        }
    ovDraw::Put(-10, -10, ovDraw::OBJECT_FONT, INT_MAX - 5, INT_MAX - 5, INT_MAX, INT_MAX);
    ovDraw::Put(INT_MAX - 5, INT_MAX - 5, ovDraw::OBJECT_FONT, INT_MIN, INT_MIN, INT_MIN + 100, INT_MIN + 100);
    EXPECT_EQ(BackImage().pixels, before);

    // The double-size font of a size past half the integers keeps its sign.
    ovDraw::BeginBufferText(ovDraw::FACE_GOTHIC, INT_MAX / 2 + 1);
    EXPECT_EQ(ovDraw::TextState.height, INT_MAX);
    EXPECT_EQ(ovDraw::FontDescription->lfHeight, INT_MAX);
    ovDraw::EndBufferText();
    ovDraw::BeginBufferText(ovDraw::FACE_GOTHIC, INT_MIN / 2 - 1);
    EXPECT_EQ(ovDraw::TextState.height, INT_MIN);
    ovDraw::EndBufferText();
}

TEST_F(LayoutTest, LeadByteBeforeTheTerminatorStandsAlone)
{
    // 漢, a lead byte, the terminator, then bytes that are not part of the text.
    const std::vector<char> text = {'\x8A', '\xBF', '\x82', '\0', '\x8E', '\x9A', '\0'};
    OpenPlain();
    ovDraw::ComposeText(0, 0, 170, 200, text.data(), 0);
    ovDraw::EndText();
    EXPECT_EQ(ovDraw::CharacterCount, 3);
    OpenBuffer(12);
    ovDraw::ComposeSmoothText(0, 0, 170, 200, text.data(), 0);
    ovDraw::EndBufferText();
    EXPECT_EQ(ovDraw::CharacterCount, 3);
}

}  // namespace
