// Flip: the tile fade's ten cells in order, the scroller's picture, drift,
// speeds and limits, the refresh wait and presentation to the window.

#include "input/input.h"
#include "platform/window.h"
#include "tests/draw/draw_fixture.h"
#include "tests/support/image_compare.h"

#include <cstdint>

namespace {

using ovtest::DrawTest;
namespace hl = ovPlatform::headless;

// A fill value that no tile cell (1 to 10) and no picture row (1 to 1000) can take, so a pixel
// still holding it after a Flip shows that nothing was drawn there.
constexpr std::uint16_t kMark = 0x1111;

// The tile sheet: cell n (64 x 48 at x = 64 n) filled with n + 1.
int TileSheet()
{
    // 640 wide holds ten 64-pixel cells; for example x = 130 gives 130 / 64 = 2, so that pixel
    // holds 3, the value of cell 2.
    return DrawTest::MakeObject(640, 48, [](int x, int) { return static_cast<std::uint16_t>(x / 64 + 1); });
}

class PresentTest : public DrawTest {
protected:
    // The picture, tile and limit are set before ToggleScroller because the ToggleBeforeAnyLoad
    // test shows that toggling with nothing loaded leaves the mode at 0.
    void StartScroller()
    {
        // A 180 x 1000 picture whose pixel is its row + 1, transparent in column 0;
        // a 64 x 48 tile of 0x00AA.
        ovDraw::ScrollerPicture =
            MakeObject(180, 1000, [](int x, int y) { return static_cast<std::uint16_t>(x == 0 ? 0 : y + 1); });
        ovDraw::ScrollerTile = MakeObject(64, 48, [](int, int) { return std::uint16_t{0x00AA}; });
        ovDraw::ScrollLimit = 1000;
        ovDraw::ToggleScroller();
        ASSERT_EQ(ovDraw::ScrollerMode, 1);
    }
    // Flips with the key held for seconds, at 10 frames per second.
    void Hold(int key, int seconds)
    {
        ovInput::ScrollerKey = key;
        ovSystem::FrameDelta = 0.1f;
        // Ten flips of 0.1 each make one simulated second, so a speed per second can be read
        // straight from ScrollPosition.
        for (int n = 0; n < seconds * 10; ++n) ovDraw::Flip();
    }
};

TEST_F(PresentTest, FadeOutDrawsCellsZeroToNineOnTenFlipsThenNothing)
{
    ovDraw::TransitionImage = TileSheet();
    ovDraw::FadeOut();
    EXPECT_EQ(ovDraw::TransitionStep, 1);
    EXPECT_EQ(ovDraw::TransitionDirection, 1);
    // Flip k shows cell k - 1, whose pixels hold k, so the expected value is just the frame
    // number.
    for (int frame = 1; frame <= 10; ++frame) {
        SCOPED_TRACE(frame);
        Paint(kMark);
        ovDraw::Flip();
        const auto shot = Shot();
        // The cell covers the display, tiled from (0, 0).
        EXPECT_EQ(shot.At(0, 0), static_cast<std::uint32_t>(frame));
        // Pixel (179, 359) falls in tile column 2, row 7, yet holds the same value, because one
        // cell is repeated over the whole display.
        EXPECT_EQ(shot.At(179, 359), static_cast<std::uint32_t>(frame));
        EXPECT_EQ(hl::WindowImage().At(100, 200), static_cast<std::uint32_t>(frame));  // and was presented
    }
    EXPECT_EQ(ovDraw::TransitionStep, 0);
    EXPECT_EQ(ovDraw::TransitionDirection, 0);
    Paint(kMark);
    ovDraw::Flip();
    // Once the step and direction are back to 0, Flip draws no cell and the painted mark survives.
    EXPECT_EQ(At(0, 0), kMark);
}

TEST_F(PresentTest, FadeInDrawsCellsNineToZero)
{
    ovDraw::TransitionImage = TileSheet();
    ovDraw::FadeIn();
    // FadeIn starts at step 10 and steps down, so its first Flip shows cell 9, whose pixels hold
    // 10.
    EXPECT_EQ(ovDraw::TransitionStep, 10);
    EXPECT_EQ(ovDraw::TransitionDirection, -1);
    for (int cell = 9; cell >= 0; --cell) {
        Paint(kMark);
        ovDraw::Flip();
        EXPECT_EQ(At(50, 50), static_cast<std::uint32_t>(cell + 1)) << cell;
    }
    EXPECT_EQ(ovDraw::TransitionStep, 0);
    EXPECT_EQ(ovDraw::TransitionDirection, 0);
}

TEST_F(PresentTest, DownStopsAtTheLimitLessTheClipHeightAndUpAtZero)
{
    StartScroller();
    // At 100 per second, ten seconds would cover 1000 rows, but the position stops at 1000 - 360 =
    // 640, so the last clip-high window ends at the picture's bottom. Holding up for ten seconds
    // also more than covers those 640 rows.
    Hold(VK_DOWN, 10);
    EXPECT_FLOAT_EQ(ovDraw::ScrollPosition, 640.0f);  // 1000 - 360
    Hold(VK_UP, 10);
    EXPECT_FLOAT_EQ(ovDraw::ScrollPosition, 0.0f);
}

TEST_F(PresentTest, RightAndLeftMoveThreeTimesAsFast)
{
    StartScroller();
    Hold(VK_DOWN, 1);
    const float down = ovDraw::ScrollPosition;
    // One second held down at 100 per second gives 100; the next two holds move 300 each way, and
    // key 0 leaves the position unchanged.
    EXPECT_NEAR(down, 100.0f, 0.01f);
    Hold(VK_RIGHT, 1);
    EXPECT_NEAR(ovDraw::ScrollPosition - down, 300.0f, 0.05f);
    Hold(VK_LEFT, 1);
    EXPECT_NEAR(ovDraw::ScrollPosition, down, 0.05f);
    Hold(0, 1);
    EXPECT_NEAR(ovDraw::ScrollPosition, down, 0.05f);
}

TEST_F(PresentTest, APictureShorterThanTheClipStaysAtZeroAndIsDrawn)
{
    StartScroller();
    ovDraw::ReleaseObject(ovDraw::ScrollerPicture);
    ovDraw::ScrollerPicture =
        MakeObject(180, 100, [](int x, int y) { return static_cast<std::uint16_t>(x == 0 ? 0 : y + 1); });
    // With 100 rows against a 360-row clip, the limit less the clip height is below zero, so every
    // key keeps the position at 0 and the picture's rows 0 to 99 are drawn from the top.
    ovDraw::ScrollLimit = 100;
    for (int key : {VK_DOWN, VK_UP, VK_RIGHT}) {
        SCOPED_TRACE(key);
        Hold(key, 1);
        EXPECT_FLOAT_EQ(ovDraw::ScrollPosition, 0.0f);
        Paint(kMark);
        ovDraw::Flip();
        auto shot = Shot();
        EXPECT_EQ(shot.At(5, 0), 1u);
        EXPECT_EQ(shot.At(179, 99), 100u);
    }
}

TEST_F(PresentTest, ThePictureShowsFromTheScrollPositionOverTheDriftingTiles)
{
    StartScroller();
    ovDraw::ScrollPosition = 250.0f;
    ovInput::ScrollerKey = 0;
    // Half a second drifts the tiles by -5 on each axis, which is 10 per second.
    ovSystem::FrameDelta = 0.5f;
    Paint(kMark);
    ovDraw::Flip();
    auto shot = Shot();
    // Row y shows picture row 250 + y; its keyed column 0 shows the tiles.
    EXPECT_TRUE(ovtest::SameImage(shot, ovtest::MakeImage(180, 360, shot.layout, [](int x, int y) {
        return x == 0 ? 0x00AAu : static_cast<std::uint32_t>(251 + y);
    }), "full"));
    EXPECT_FLOAT_EQ(ovDraw::TileDriftX, -5.0f);
    EXPECT_FLOAT_EQ(ovDraw::TileDriftY, -5.0f);

    // The drift wraps at a whole tile.
    ovSystem::FrameDelta = 6.0f;
    ovDraw::Flip();
    // Six more seconds add -60, giving -65. Adding a tile's width of 64 gives -1, and adding its
    // height of 48 gives -17.
    EXPECT_FLOAT_EQ(ovDraw::TileDriftX, -1.0f);   // -65 + 64
    EXPECT_FLOAT_EQ(ovDraw::TileDriftY, -17.0f);  // -65 + 48

    // A narrower clip shows the picture from its top-left at the clip's corner.
    ovDraw::SetClip(20, 30, 100, 130);
    ovSystem::FrameDelta = 0.0f;
    Paint(kMark);
    ovDraw::Flip();
    shot = Shot();
    EXPECT_TRUE(ovtest::SameImage(shot, ovtest::MakeImage(180, 360, shot.layout, [](int x, int y) {
        if (x < 20 || x >= 100 || y < 30 || y >= 130) return std::uint32_t{kMark};
        return x == 20 ? 0x00AAu : static_cast<std::uint32_t>(251 + y - 30);
    }), "clipped"));

    ovDraw::ToggleScroller();
    EXPECT_EQ(ovDraw::ScrollerMode, 0);
}

TEST_F(PresentTest, ToggleBeforeAnyLoadLeavesItOff)
{
    ovDraw::ToggleScroller();
    EXPECT_EQ(ovDraw::ScrollerMode, 0);
}

TEST_F(PresentTest, FlipWaitsForTheVerticalBlankOnlyWhenAskedAndPresentsTheBackBuffer)
{
    Paint(0x0F0F);
    // This fills only the bottom-right pixel, which checks that the presented image covers the
    // full 180 by 360 back buffer.
    ovDraw::FillRect(179, 359, 180, 360, 0xF00F);
    const unsigned blanks = hl::VerticalBlankCount();
    const unsigned presents = hl::PresentCount();
    EXPECT_EQ(ovDraw::VSyncFlag, 1);
    ovDraw::Flip();
    EXPECT_EQ(hl::VerticalBlankCount(), blanks + 1);
    EXPECT_GT(hl::PresentCount(), presents);
    const auto shown = hl::WindowImage();
    ASSERT_EQ(shown.width, 180);
    ASSERT_EQ(shown.height, 360);
    EXPECT_EQ(shown.At(0, 0), 0x0F0Fu);
    EXPECT_EQ(shown.At(179, 359), 0xF00Fu);

    ovDraw::SetVSync(0);
    const DWORD before = hl::Now();
    for (int n = 0; n < 5; ++n) ovDraw::Flip();
    EXPECT_EQ(hl::VerticalBlankCount(), blanks + 1);
    // With vsync off, five flips wait for no blank and leave the headless clock unchanged.
    EXPECT_EQ(hl::Now(), before);
}

TEST_F(PresentTest, FlipAfterALostSurfaceRestoresAndPresentsTheNextFrame)
{
    ovDraw::SetVSync(0);
    // The first Flip after the loss restores both surfaces, and the frame that follows is
    // presented normally.
    hl::LoseAllSurfaces();
    ovDraw::Flip();
    EXPECT_EQ(ovDraw::BackBuffer->IsLost(), DD_OK);
    EXPECT_EQ(ovDraw::PrimarySurface->IsLost(), DD_OK);
    Paint(0x0F0F);
    ovDraw::Flip();
    EXPECT_EQ(hl::WindowImage().At(10, 10), 0x0F0Fu);
    EXPECT_TRUE(hl::Boxes().empty());
}

}  // namespace
