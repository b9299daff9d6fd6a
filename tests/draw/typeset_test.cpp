// Tests of the layout's settings: the rules of Japanese typesetting (where
// lines begin, what hangs, what stays together) in FlowText and SmoothText,
// and SmoothText's sharp mode (the rasteriser's coverage at the text's size,
// blended over the back buffer, black ink kept black). Read back from a
// headless 180 x 360 16-bit display.

#include "draw/draw.h"
#include "draw/objects.h"
#include "draw/text/text.h"
#include "platform/core/sjis.h"
#include "platform/gdi_text.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "sound/sound.h"
#include "system/system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace hl = ovPlatform::headless;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr std::uint16_t kWhite565 = 0xFFFF;

class TypesetTest : public ::testing::Test {
protected:
    void SetUp() override { SetUp(16); }
    void SetUp(int depth)
    {
        ASSERT_TRUE(ovPlatform::Start("headless"));
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "TYPESETTEST";
        RegisterClassA(&wc);
        ovSystem::WindowHandle = CreateWindowExA(0, "TYPESETTEST", "typeset", WS_POPUP, 0, 0, 180, 360, nullptr,
                                                 nullptr, nullptr, nullptr);
        ShowWindow(ovSystem::WindowHandle, SW_SHOW);
        ovDraw::FullScreen = 0;
        hl::SetDesktopDepth(depth);
        ASSERT_EQ(ovDraw::Screen(180, 360, 1), 1);
    }
    void TearDown() override
    {
        ovDraw::SetTextRules(ovDraw::TEXT_RULES_ENGINE);
        ovDraw::SetSmoothMode(ovDraw::SMOOTH_REDUCED);
        ovDraw::detail::ReleaseFontDescription();
        ovSound::Close();
        ovDraw::ReleaseScreen();
        ovPlatform::Stop();
    }

    static void FillBack(std::uint32_t value)
    {
        DDBLTFX fx{};
        fx.dwSize = sizeof(fx);
        fx.dwFillColor = value;
        ASSERT_EQ(ovDraw::BackBuffer->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    }

    static int Width(const std::string& sjis)
    {
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32A(ovDraw::TextState.dc, sjis.c_str(), static_cast<int>(sjis.size()), &size));
        return size.cx;
    }

    // The width the smooth layout gives the text: each character's width in
    // the buffer font, rounded up to even.
    static int EvenWidth(const std::string& sjis)
    {
        int sum = 0;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(sjis.c_str());
        while (*p) {
            const int length = ((p[0] >= 0x81 && p[0] <= 0x9F) || p[0] >= 0xE0) && p[1] ? 2 : 1;
            const int w = Width(std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length)));
            sum += w + (w & 1);
            p += length;
        }
        return sum;
    }

    // The lines the last layout set the characters of text on, as UTF-8:
    // every character but "\n" has a record, in order.
    static std::vector<std::string> LinesOf(const std::string& sjis)
    {
        std::vector<std::string> lines;
        LONG top = 0;
        int record = 1;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(sjis.c_str());
        while (*p) {
            const int length = ((p[0] >= 0x81 && p[0] <= 0x9F) || p[0] >= 0xE0) && p[1] ? 2 : 1;
            if (*p != '\n') {
                if (record >= ovDraw::CharacterCount) break;  // not set: the layout stopped
                const RECT& box = ovDraw::CharacterBoxes[record++];
                if (lines.empty() || box.top != top) lines.emplace_back();
                top = box.top;
                lines.back() += ovPlatform::SjisToUtf8(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
            }
            p += length;
        }
        return lines;
    }
};

// A text, the part of it that just fits the line, and the lines expected.
struct BreakCase {
    const char* text;
    const char* fits;
    std::vector<std::string> lines;
};

const std::vector<BreakCase>& BreakCases()
{
    static const std::vector<BreakCase> cases = {
        // a closing bracket after 。 at the limit: 。 cannot hang there, the two go down with a kanji
        {"漢字漢字。」漢字", "漢字漢字", {"漢字漢", "字。」漢", "字"}},
        // 、 hangs past the limit when a line may begin after it
        {"漢字漢字、漢", "漢字漢字", {"漢字漢字、", "漢"}},
        {"漢字漢字。", "漢字漢字", {"漢字漢字。"}},
        // a small kana at the limit takes the kanji before it along
        {"漢字漢字っ漢", "漢字漢字", {"漢字漢", "字っ漢"}},
        {"漢字漢字ー漢", "漢字漢字", {"漢字漢", "字ー漢"}},
        {"漢字漢字ゝ漢", "漢字漢字", {"漢字漢", "字ゝ漢"}},
        // an opening bracket does not end a line
        {"漢字漢「字」漢", "漢字漢字", {"漢字漢", "「字」漢"}},
        {"漢字漢（字）", "漢字漢字", {"漢字漢", "（字）"}},
        // a closing bracket at the limit does not begin one
        {"漢字漢字）漢", "漢字漢字", {"漢字漢", "字）漢"}},
        // a Latin word at the limit moves whole; the space before it stays
        {"Cafe Tokyo", "Cafe To", {"Cafe ", "Tokyo"}},
        // numbers stay whole
        {"価格は1234円", "価格は12", {"価格は", "1234円"}},
        // a word longer than the line is broken as a last resort
        {"abcdefghij", "abcd", {"abcd", "efgh", "ij"}},
        // …… and ！？ stay together
        {"漢字漢……", "漢字漢字", {"漢字", "漢……"}},
        {"漢字漢！？", "漢字漢字", {"漢字", "漢！？"}},
        {"漢字漢――", "漢字漢字", {"漢字漢", "――"}},
        // a line feed still ends a line; a hung 、 before it ends the same one
        {"漢字\n漢", "漢字漢字", {"漢字", "漢"}},
        {"漢字漢字、\n漢", "漢字漢字", {"漢字漢字、", "漢"}},
    };
    return cases;
}

TEST_F(TypesetTest, FlowTextBeginsLinesByTheRulesOfJapaneseTypesetting)
{
    ovDraw::SetTextRules(ovDraw::TEXT_RULES_JAPANESE);
    ovDraw::BeginText(ovDraw::FACE_GOTHIC, 12, 0, 0, 0, 0);
    ovDraw::TextColor(kWhite, kBlack, 1);
    for (const BreakCase& c : BreakCases()) {
        SCOPED_TRACE(c.text);
        const std::string text = ovPlatform::Utf8ToSjis(c.text);
        const int x = 7;
        const int right = x + Width(ovPlatform::Utf8ToSjis(c.fits));  // a line ending exactly there fits
        ovDraw::ComposeText(x, 20, right, 300, text.c_str(), 0);
        EXPECT_EQ(LinesOf(text), c.lines);
        EXPECT_EQ(ovDraw::CharacterBoxes[1].left, x);
    }
    ovDraw::EndText();
}

TEST_F(TypesetTest, SmoothTextBeginsLinesByTheSameRules)
{
    ovDraw::SetTextRules(ovDraw::TEXT_RULES_JAPANESE);
    for (int mode : {ovDraw::SMOOTH_REDUCED, ovDraw::SMOOTH_SHARP}) {
        SCOPED_TRACE(mode);
        ovDraw::SetSmoothMode(mode);
        ovDraw::BeginBufferText(ovDraw::FACE_GOTHIC, 12);
        ovDraw::TextColor(kWhite, kBlack, 1);
        for (const BreakCase& c : BreakCases()) {
            SCOPED_TRACE(c.text);
            const std::string text = ovPlatform::Utf8ToSjis(c.text);
            // Double-size units; a line reaching right passes it.
            const int right = 3 + EvenWidth(ovPlatform::Utf8ToSjis(c.fits)) / 2 + 1;
            ovDraw::ComposeSmoothText(3, 20, right, 300, text.c_str(), 0);
            EXPECT_EQ(LinesOf(text), c.lines);
        }
        // As in the engine's own smooth layout, a line reaching right passes it.
        const std::string three = ovPlatform::Utf8ToSjis("漢字漢");
        ovDraw::ComposeSmoothText(3, 20, 3 + EvenWidth(ovPlatform::Utf8ToSjis("漢字")) / 2, 300, three.c_str(), 0);
        EXPECT_EQ(LinesOf(three), (std::vector<std::string>{"漢", "字", "漢"}));
        ovDraw::EndBufferText();
    }
}

TEST_F(TypesetTest, EngineRulesStayTheDefault)
{
    // 。 hangs and 」 begins the next line without a record for 。.
    EXPECT_EQ(ovDraw::TextRules, ovDraw::TEXT_RULES_ENGINE);
    EXPECT_EQ(ovDraw::SmoothMode, ovDraw::SMOOTH_REDUCED);
    const std::string text = ovPlatform::Utf8ToSjis("漢字漢字。」漢字");
    ovDraw::BeginText(ovDraw::FACE_GOTHIC, 12, 0, 0, 0, 0);
    const int right = Width(ovPlatform::Utf8ToSjis("漢字漢字"));
    ovDraw::ComposeText(0, 0, right, 300, text.c_str(), 0);
    ovDraw::EndText();
    ASSERT_EQ(ovDraw::CharacterCount, 8);
    EXPECT_EQ(ovDraw::CharacterBoxes[5].top, 12);  // 」
    // Unknown values fall back to the defaults.
    ovDraw::SetTextRules(7);
    ovDraw::SetSmoothMode(-1);
    EXPECT_EQ(ovDraw::TextRules, ovDraw::TEXT_RULES_ENGINE);
    EXPECT_EQ(ovDraw::SmoothMode, ovDraw::SMOOTH_REDUCED);
}

TEST_F(TypesetTest, SharpBlackInkOnWhiteIsBlackAndEdgesAreBlended)
{
    // The long text is blended eight pixels at a time, "l" only as a row's
    // last few pixels.
    for (const char* utf8 : {"漢字の線、Ink 12", "l"})
    for (int mode : {ovDraw::SMOOTH_SHARP, ovDraw::SMOOTH_REDUCED}) {
        SCOPED_TRACE(utf8);
        SCOPED_TRACE(mode);
        const std::string text = ovPlatform::Utf8ToSjis(utf8);
        ovDraw::SetSmoothMode(mode);
        FillBack(kWhite565);
        ovDraw::BeginBufferText(ovDraw::FACE_GOTHIC, 12);
        ovDraw::TextColor(kBlack, kWhite, 1);
        ovDraw::SmoothText(10, 10, 170, 300, text.c_str(), 0);
        ovDraw::EndBufferText();
        const hl::Image back = hl::SurfaceImage(ovDraw::BackBuffer);
        std::uint32_t darkest = kWhite565;
        int inked = 0, edges = 0;
        for (std::uint32_t px : back.pixels) {
            if (px == kWhite565) continue;
            ++inked;
            const std::uint32_t r = px >> 11, g = (px >> 5) & 63, b = px & 31;
            ASSERT_TRUE(g / 2 <= r + 1 && g / 2 + 1 >= r && r == b) << px;  // grey
            if (px != 0) ++edges;
            if ((px >> 11) < (darkest >> 11)) darkest = px;
        }
        EXPECT_GT(inked, 6);
        EXPECT_GT(edges, 2);  // anti-aliased in both ways
        if (mode == ovDraw::SMOOTH_REDUCED) EXPECT_GT(darkest >> 11, 4u);  // the reduction washes black out
        else if (text.size() > 1) EXPECT_EQ(darkest, 0u);
        else EXPECT_LE(darkest >> 11, 1u);  // a thin stem: nearly full
    }
}

TEST_F(TypesetTest, SharpBlackInkIsBlackAtEveryDepth)
{
    // 32 and 24 bits take the per-channel mix, 15 bits the spread one.
    for (int depth : {32, 24, 15}) {
        SCOPED_TRACE(depth);
        TearDown();
        SetUp(depth);
        const std::uint32_t white = depth == 15 ? 0x7FFFu : 0xFFFFFFu;
        FillBack(white);
        ovDraw::SetSmoothMode(ovDraw::SMOOTH_SHARP);
        ovDraw::BeginBufferText(ovDraw::FACE_GOTHIC, 12);
        ovDraw::TextColor(kBlack, kWhite, 1);
        ovDraw::SmoothText(10, 10, 170, 300, ovPlatform::Utf8ToSjis("漢字の線、Ink 12").c_str(), 0);
        ovDraw::EndBufferText();
        const hl::Image back = hl::SurfaceImage(ovDraw::BackBuffer);
        int black = 0, grey = 0;
        const int bits = depth == 15 ? 5 : 8;
        const std::uint32_t max = (1u << bits) - 1;
        for (std::uint32_t px : back.pixels) {
            if ((px & white) == white) continue;
            if ((px & white) == 0) ++black;
            else ++grey;
            const std::uint32_t r = (px >> (2 * bits)) & max, g = (px >> bits) & max, b = px & max;
            EXPECT_TRUE(r == g && g == b) << std::hex << px;  // black over white: grey
        }
        EXPECT_GT(black, 50);
        EXPECT_GT(grey, 50);
    }
}

TEST_F(TypesetTest, SharpShadowLiesOnePixelBeyondTheText)
{
    // White text, red shadow, composed over black. The shadow is drawn one
    // pixel (two with widen and heighten) right and down, the text widened
    // and heightened by one: either way the shadow's far edges lie one pixel
    // beyond the text's. Text pixels have green; shadow-only pixels do not.
    ovDraw::SetSmoothMode(ovDraw::SMOOTH_SHARP);
    FillBack(0);
    for (int flags : {ovDraw::TEXT_SHADOW, ovDraw::TEXT_SHADOW | ovDraw::TEXT_WIDEN | ovDraw::TEXT_HEIGHTEN}) {
        SCOPED_TRACE(flags);
        ovDraw::BeginBufferText(ovDraw::FACE_GOTHIC, 16);
        ovDraw::TextColor(kWhite, RGB(255, 0, 0), 1);
        ovDraw::ComposeSmoothText(20, 20, 170, 300, ovPlatform::Utf8ToSjis("口").c_str(), flags);
        ovDraw::EndBufferText();
        const hl::Image font = hl::SurfaceImage(ovDraw::Objects[ovDraw::OBJECT_FONT].surface);
        int textRight = -1, textBottom = -1, shadeRight = -1, shadeBottom = -1;
        for (int y = 0; y < font.height; ++y)
            for (int x = 0; x < font.width; ++x) {
                const std::uint32_t px = font.At(x, y), r = px >> 11, g = (px >> 5) & 63;
                if (g > 0) textRight = std::max(textRight, x), textBottom = std::max(textBottom, y);
                else if (r > 0) shadeRight = std::max(shadeRight, x), shadeBottom = std::max(shadeBottom, y);
            }
        ASSERT_GE(textRight, 0);
        EXPECT_EQ(shadeRight, textRight + 1);
        EXPECT_EQ(shadeBottom, textBottom + 1);
    }
}

TEST_F(TypesetTest, TextWithNoRuleToApplyGetsTheEngineBoxes)
{
    // Kanji only: both rules wrap at the same characters, so every box is the
    // same, with and without shadow, plain and smooth.
    const std::string text = ovPlatform::Utf8ToSjis("漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字");
    for (bool smooth : {false, true})
        for (int flags : {0, ovDraw::TEXT_SHADOW | ovDraw::TEXT_WIDEN | ovDraw::TEXT_HEIGHTEN}) {
            SCOPED_TRACE(smooth);
            SCOPED_TRACE(flags);
            std::vector<RECT> boxes[2];
            for (int rules : {ovDraw::TEXT_RULES_ENGINE, ovDraw::TEXT_RULES_JAPANESE}) {
                ovDraw::SetTextRules(rules);
                if (smooth) {
                    ovDraw::BeginBufferText(ovDraw::FACE_GOTHIC, 12);
                    ovDraw::ComposeSmoothText(4, 4, 100, 300, text.c_str(), flags);
                    ovDraw::EndBufferText();
                } else {
                    ovDraw::BeginText(ovDraw::FACE_GOTHIC, 12, 0, 0, 0, 0);
                    ovDraw::ComposeText(4, 4, 100, 300, text.c_str(), flags);
                    ovDraw::EndText();
                }
                boxes[rules].assign(ovDraw::CharacterBoxes, ovDraw::CharacterBoxes + ovDraw::CharacterCount);
            }
            ASSERT_EQ(boxes[0].size(), 25u);
            ASSERT_EQ(boxes[1].size(), boxes[0].size());
            EXPECT_GT(boxes[0][24].top, boxes[0][1].top);  // it wraps
            for (std::size_t k = 0; k < boxes[0].size(); ++k) {
                EXPECT_EQ(boxes[1][k].left, boxes[0][k].left) << k;
                EXPECT_EQ(boxes[1][k].top, boxes[0][k].top) << k;
                EXPECT_EQ(boxes[1][k].right, boxes[0][k].right) << k;
                EXPECT_EQ(boxes[1][k].bottom, boxes[0][k].bottom) << k;
            }
        }
}

TEST_F(TypesetTest, SharpWidenAndHeightenThickenByOnePixelEach)
{
    ovDraw::SetSmoothMode(ovDraw::SMOOTH_SHARP);
    FillBack(0);
    RECT plain{};
    for (int flags : {0, ovDraw::TEXT_WIDEN, ovDraw::TEXT_HEIGHTEN}) {
        SCOPED_TRACE(flags);
        ovDraw::BeginBufferText(ovDraw::FACE_GOTHIC, 16);
        ovDraw::TextColor(kWhite, kBlack, 1);
        ovDraw::ComposeSmoothText(20, 20, 170, 300, ovPlatform::Utf8ToSjis("口").c_str(), flags);
        ovDraw::EndBufferText();
        const hl::Image font = hl::SurfaceImage(ovDraw::Objects[ovDraw::OBJECT_FONT].surface);
        RECT ink{font.width, font.height, -1, -1};
        for (int y = 0; y < font.height; ++y)
            for (int x = 0; x < font.width; ++x)
                if (((font.At(x, y) >> 5) & 63) > 0) {
                    ink.left = std::min<LONG>(ink.left, x);
                    ink.top = std::min<LONG>(ink.top, y);
                    ink.right = std::max<LONG>(ink.right, x);
                    ink.bottom = std::max<LONG>(ink.bottom, y);
                }
        ASSERT_GE(ink.right, 0);
        if (flags == 0) plain = ink;
        EXPECT_EQ(ink.left, plain.left);
        EXPECT_EQ(ink.top, plain.top);
        EXPECT_EQ(ink.right, plain.right + (flags == ovDraw::TEXT_WIDEN ? 1 : 0));
        EXPECT_EQ(ink.bottom, plain.bottom + (flags == ovDraw::TEXT_HEIGHTEN ? 1 : 0));
    }
}

TEST_F(TypesetTest, SharpEdgesMixTheTextColourWithWhatIsUnder)
{
    // Red ink over a blue back buffer: every drawn pixel is a mix of the two,
    // full coverage the red itself.
    ovDraw::SetSmoothMode(ovDraw::SMOOTH_SHARP);
    FillBack(0x001F);
    ovDraw::BeginBufferText(ovDraw::FACE_GOTHIC, 16);
    ovDraw::TextColor(RGB(255, 0, 0), kBlack, 1);
    ovDraw::SmoothText(0, 0, 180, 300, ovPlatform::Utf8ToSjis("風鈴くじ").c_str(), 0);
    ovDraw::EndBufferText();
    const hl::Image back = hl::SurfaceImage(ovDraw::BackBuffer);
    int red = 0, mixed = 0;
    for (std::uint32_t px : back.pixels) {
        if (px == 0x001F) continue;
        const std::uint32_t r = px >> 11, g = (px >> 5) & 63, b = px & 31;
        EXPECT_EQ(g, 0u);
        EXPECT_NEAR(static_cast<int>(r + b), 31, 1) << px;
        if (px == 0xF800) ++red;
        else ++mixed;
    }
    EXPECT_GT(red, 30);
    EXPECT_GT(mixed, 30);
}

TEST_F(TypesetTest, SharpModeSharesTheLayoutAndComposesForTheReveal)
{
    const std::string text = ovPlatform::Utf8ToSjis("風が鳴るたびに短冊が揺れ、小さな願いごとが夏の空へ流れてゆく。");
    std::vector<RECT> boxes[2];
    for (int mode : {ovDraw::SMOOTH_REDUCED, ovDraw::SMOOTH_SHARP}) {
        ovDraw::SetSmoothMode(mode);
        FillBack(kWhite565);
        ovDraw::BeginBufferText(ovDraw::FACE_GOTHIC, 12);
        ovDraw::TextColor(kBlack, kBlack, 1);
        ovDraw::ComposeSmoothText(5, 5, 120, 300, text.c_str(), ovDraw::TEXT_SHADOW);
        ovDraw::EndBufferText();
        boxes[mode].assign(ovDraw::CharacterBoxes, ovDraw::CharacterBoxes + ovDraw::CharacterCount);
    }
    ASSERT_EQ(boxes[0].size(), boxes[1].size());
    for (std::size_t k = 0; k < boxes[0].size(); ++k) {
        EXPECT_EQ(boxes[0][k].left, boxes[1][k].left) << k;
        EXPECT_EQ(boxes[0][k].top, boxes[1][k].top) << k;
        EXPECT_EQ(boxes[0][k].right, boxes[1][k].right) << k;
        EXPECT_EQ(boxes[0][k].bottom, boxes[1][k].bottom) << k;
    }
    // Composed only: the back buffer is still white until the reveal copies
    // the box, black pixels included (the Font object is not keyed on black);
    // what no glyph covers stays transparent (blue shows through).
    hl::Image back = hl::SurfaceImage(ovDraw::BackBuffer);
    for (std::uint32_t px : back.pixels) ASSERT_EQ(px, kWhite565);
    FillBack(0x001F);
    EXPECT_EQ(ovDraw::RevealText(0.0f), 1);
    back = hl::SurfaceImage(ovDraw::BackBuffer);
    int black = 0, blue = 0, white = 0;
    for (std::uint32_t px : back.pixels) {
        black += px == 0;
        blue += px == 0x001F;
        white += px == kWhite565;
    }
    EXPECT_GT(black, 50);
    EXPECT_GT(blue, 180 * 360 / 2);
    EXPECT_EQ(white, 0);
    // A later reduced layout keys the Font object on black again.
    ovDraw::SetSmoothMode(ovDraw::SMOOTH_REDUCED);
    FillBack(kWhite565);
    ovDraw::BeginBufferText(ovDraw::FACE_GOTHIC, 12);
    ovDraw::TextColor(kBlack, kWhite, 1);
    ovDraw::SmoothText(5, 5, 120, 300, text.c_str(), 0);
    ovDraw::EndBufferText();
    back = hl::SurfaceImage(ovDraw::BackBuffer);
    const RECT& box = ovDraw::CharacterBoxes[0];
    int changed = 0, area = 0;
    for (LONG y = box.top; y < box.bottom; ++y)
        for (LONG x = box.left; x < box.right; ++x, ++area) changed += back.At(x, y) != kWhite565;
    EXPECT_GT(changed, 100);
    EXPECT_LT(changed, area / 2);  // the blank of the box stays transparent
}

TEST_F(TypesetTest, TypesetRevealHasARecordForEveryCharacterAHangingOneToo)
{
    ovDraw::SetTextRules(ovDraw::TEXT_RULES_JAPANESE);
    const std::string text = ovPlatform::Utf8ToSjis("漢字漢字、漢");
    ovDraw::BeginText(ovDraw::FACE_GOTHIC, 12, 0, 0, 0, 0);
    ovDraw::TextColor(kWhite, kBlack, 1);
    const int w = Width(ovPlatform::Utf8ToSjis("漢"));
    ovDraw::ComposeText(0, 0, 4 * w, 300, text.c_str(), 0);
    ovDraw::EndText();
    ASSERT_EQ(ovDraw::CharacterCount, 7);
    EXPECT_EQ(ovDraw::CharacterBoxes[5].left, 4 * w);  // 、 past the limit
    EXPECT_EQ(ovDraw::CharacterBoxes[5].top, 0);
    EXPECT_EQ(ovDraw::CharacterBoxes[0].right, 5 * w);
}

}  // namespace
