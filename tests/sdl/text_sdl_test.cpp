// The layout's settings on the SDL backend in a real window (run under
// xvfb-run): text typeset by the rules of Japanese typesetting and drawn by
// SmoothText's sharp mode reaches the window, black ink still black.

#include "draw/draw.h"
#include "draw/objects.h"
#include "draw/text/text.h"
#include "platform/core/sjis.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "sound/sound.h"
#include "system/system.h"
#include "tests/support/x11_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace x11 = ovtest::x11;

namespace {

// Each case gets a live SDL backend with a 180 x 360 window and screen; started records that Start
// succeeded, so TearDown stops only what was started.
class SdlText : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here leaves started false, and gtest still runs TearDown, which then only closes
        // the X connection.
        if (!x11::Open()) GTEST_SKIP() << "no X display: run the window tests under xvfb-run";
        const char* reason = nullptr;
        ASSERT_TRUE(ovPlatform::Start("sdl", &reason)) << (reason ? reason : "");
        started = true;
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "SDLTEXTTEST";
        RegisterClassA(&wc);
        // The window goes into ovSystem::WindowHandle and is shown before ovDraw::Screen is asked
        // for the same 180 x 360 size, with FullScreen cleared first.
        ovSystem::WindowHandle = CreateWindowExA(0, "SDLTEXTTEST", "sdl text test", WS_CAPTION, 0, 0, 180, 360,
                                                 nullptr, nullptr, nullptr, nullptr);
        ShowWindow(ovSystem::WindowHandle, SW_SHOW);
        ovDraw::FullScreen = 0;
        ASSERT_EQ(ovDraw::Screen(180, 360, 1), 1);
    }
    void TearDown() override
    {
        // The text rules and smooth mode go back to the engine rules and the reduced mode whatever
        // the test set, so a failed case leaves no Japanese rules or sharp mode behind. The
        // releases then run with the platform stopped last.
        ovDraw::SetTextRules(ovDraw::TEXT_RULES_ENGINE);
        ovDraw::SetSmoothMode(ovDraw::SMOOTH_REDUCED);
        if (started) {
            ovDraw::detail::ReleaseFontDescription();
            ovSound::Close();
            ovDraw::ReleaseScreen();
            ovPlatform::Stop();
        }
        x11::Close();
    }
    bool started = false;
};

}  // namespace

TEST_F(SdlText, TypesetSharpTextReachesTheWindowBlackOnWhite)
{
    ovDraw::SetTextRules(ovDraw::TEXT_RULES_JAPANESE);
    ovDraw::SetSmoothMode(ovDraw::SMOOTH_SHARP);
    ovDraw::White();
    // 」 after 。 at the limit: the kanji before them moves down with them.
    const std::string text = ovPlatform::Utf8ToSjis("漢字漢字。」漢字");
    ovDraw::BeginBufferText(ovDraw::FACE_GOTHIC, 16);
    ovDraw::TextColor(RGB(0, 0, 0), RGB(255, 255, 255), 1);
    SIZE four{};
    const std::string fits = ovPlatform::Utf8ToSjis("漢字漢字");
    // The extent of four kanji in the buffer's device context feeds the line limit below, so the
    // limit follows the font's measured widths rather than an assumed size per character.
    GetTextExtentPoint32A(ovDraw::TextState.dc, fits.c_str(), static_cast<int>(fits.size()), &four);
    ovDraw::SmoothText(10, 40, 10 + four.cx / 2 + 1, 300, text.c_str(), 0);
    ovDraw::EndBufferText();
    ASSERT_EQ(ovDraw::CharacterCount, 9);
    EXPECT_EQ(ovDraw::CharacterBoxes[3].top, 40);
    EXPECT_GT(ovDraw::CharacterBoxes[4].top, 40);  // 字。」 begin the second line
    EXPECT_EQ(ovDraw::CharacterBoxes[4].left, 10);
    EXPECT_EQ(ovDraw::CharacterBoxes[5].top, ovDraw::CharacterBoxes[4].top);
    EXPECT_EQ(ovDraw::CharacterBoxes[6].top, ovDraw::CharacterBoxes[4].top);
    ovDraw::Flip();

    std::vector<x11::Window> windows = x11::FindByTitle("sdl text test");
    ASSERT_EQ(windows.size(), 1u);
    const x11::Window& w = windows[0];
    std::vector<unsigned> pixels;
    int black = 0, grey = 0, white = 0;
    // A flip may reach the X server late, so the window is flipped and captured up to 20 times, 50
    // ms apart, until it shows both black and white. The counts restart on each capture.
    for (int attempt = 0; attempt < 20 && (black == 0 || white == 0); ++attempt) {
        ovDraw::Flip();
        pixels = x11::Capture(w);
        black = grey = white = 0;
        for (unsigned p : pixels) {
            // Captured pixels are read as 0xRRGGBB. White allows a few steps below 255, and grey
            // counts only pixels with equal red and blue, the neutral blend of black ink on white.
            const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r == 0 && g == 0 && b == 0) ++black;
            else if (r >= 248 && g >= 248 && b >= 248) ++white;
            else if (r == b) ++grey;
        }
        if (black == 0 || white == 0) Sleep(50);
    }
    EXPECT_GT(white, static_cast<int>(pixels.size()) / 2);  // the window shows the white back buffer
    EXPECT_GT(black, 30);                                   // full coverage: the ink itself
    EXPECT_GT(grey, 30);                                    // the edges, blended
}
