// The hello example on the headless backend: the arrow keys move the sprite
// by its speed, and the window shows the sprite and both Japanese lines.

#include "hello.h"

#include <platform/headless/headless.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

namespace hl = ovPlatform::headless;

class HelloExampleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ovSystem::StartHeadless()); }
    void TearDown() override { ovSystem::StopHeadless(); }
};

bool IsBlack(COLORREF c) { return GetRValue(c) < 8 && GetGValue(c) < 8 && GetBValue(c) < 8; }

// Holds "right" from frame 3 to frame 63 (one second), through the arrow key
// or the joystick, and returns what the window showed after it.
struct RightRun {
    float startX = 0, startY = 0, endX = 0;
    hl::Image shown;
};

RightRun HoldRight(bool joystick)
{
    RightRun run;
    hl::JoystickInput resting;
    if (joystick) hl::SetJoystick(0, resting);  // plugged in at start: its centre is measured then
    hl::SetFrameHook([&](unsigned frame) {
        if (frame == 3) {
            run.startX = hello::SpriteX;
            run.startY = hello::SpriteY;
            if (joystick) {
                hl::JoystickInput pushed;
                pushed.x = 65535;
                hl::SetJoystick(0, pushed);
            } else {
                hl::KeyDown(VK_RIGHT);
            }
        }
        if (frame == 63) {
            if (joystick) hl::SetJoystick(0, resting);
            else hl::KeyUp(VK_RIGHT);
            run.endX = hello::SpriteX;
        }
        if (frame == 66) run.shown = hl::WindowImage();
        if (frame == 67) hl::PressKey(VK_ESCAPE);
        if (frame > 200) hl::CloseBox();
    });
    EXPECT_EQ(ovSystem::RunHeadless(hello::Application, 0, nullptr), 0);
    EXPECT_LT(hl::FrameCount(), 100u) << "Escape quits";
    return run;
}

TEST_F(HelloExampleTest, HeldArrowMovesTheSpriteAtItsSpeedAndTheTextIsShown)
{
    RightRun run = HoldRight(false);
    // Sixty frames of one refresh period each: one second at 120 pixels a second.
    EXPECT_NEAR(run.endX - run.startX, hello::kSpeed, 4.0f);
    EXPECT_EQ(hello::SpriteY, run.startY);

    const hl::Image& shown = run.shown;
    ASSERT_EQ(shown.width, hello::kWidth);
    ASSERT_EQ(shown.height, hello::kHeight);
    const int x = static_cast<int>(hello::SpriteX), y = static_cast<int>(hello::SpriteY);
    COLORREF centre = shown.Colour(x + 8, y + 8), body = shown.Colour(x + 3, y + 3), corner = shown.Colour(x, y);
    EXPECT_GT(GetRValue(centre), 200);
    EXPECT_LT(GetGValue(centre), 50);
    EXPECT_GT(GetGValue(body), 180);
    EXPECT_TRUE(IsBlack(corner)) << "black is the sprite's transparent key";
    EXPECT_TRUE(IsBlack(shown.Colour(static_cast<int>(run.startX) + 8, y + 8))) << "the old place is cleared";

    // Both lines: white glyphs on the navy box, from the top and the bottom rows.
    for (int top : {8, 220}) {
        int white = 0, navy = 0;
        for (int j = top; j < top + 12 && j < shown.height; ++j) {
            for (int i = 8; i < 200; ++i) {
                COLORREF c = shown.Colour(i, j);
                if (GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200) ++white;
                if (GetRValue(c) < 8 && GetGValue(c) < 8 && GetBValue(c) > 100) ++navy;
            }
        }
        EXPECT_GT(white, 50) << "line at " << top;
        EXPECT_GT(navy, 200) << "line at " << top;
    }
    // A failed check leaves the picture behind to look at.
    if (HasFailure()) {
        EXPECT_TRUE(hl::SavePng(shown, "hello_test_shown.png", 2));
        ADD_FAILURE() << "what the window showed: hello_test_shown.png";
    }
}

TEST_F(HelloExampleTest, JoystickPushedRightMovesTheSpriteLikeTheArrow)
{
    RightRun run = HoldRight(true);
    EXPECT_NEAR(run.endX - run.startX, hello::kSpeed, 4.0f);
    EXPECT_EQ(hello::SpriteY, run.startY);
}

// The two ways of writing Japanese text give the same engine bytes. This file
// is compiled to Shift-JIS like the example.
TEST_F(HelloExampleTest, RunTimeConversionMatchesTheShiftJisLiteral)
{
    char converted[64];
    const char* utf8 = reinterpret_cast<const char*>(u8"矢印キーで動きます。");
    int n = ovSystem::Utf8ToSjis(utf8, converted, sizeof(converted));
    EXPECT_STREQ(converted, "矢印キーで動きます。");
    EXPECT_EQ(n, static_cast<int>(std::strlen("矢印キーで動きます。")));
    EXPECT_EQ(std::strlen("矢印キーで動きます。"), 20u) << "ten two-byte characters";
}

}  // namespace
