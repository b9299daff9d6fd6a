// The picture in a window of another size: the whole factor and the
// letterbox, the mouse mapped back to the engine's pixels, the starting
// factor, and where a box may be centred.

#include "platform/core/window_scale.h"

#include <gtest/gtest.h>

namespace d = ovPlatform::detail;

TEST(WindowScaleTest, ThePictureTakesTheLargestWholeFactorCentredInBlack)
{
    const struct {
        int windowW, windowH, factor, x, y;
    } cases[] = {
        {180, 360, 1, 0, 0},     // its own size
        {359, 719, 1, 89, 179},  // one pixel short of 2 in both directions
        {360, 720, 2, 0, 0},
        {400, 760, 2, 20, 20},
        {1000, 720, 2, 320, 0},  // the height decides
        {540, 2000, 3, 0, 460},  // the width decides
        {100, 100, 1, 0, 0},     // smaller than the picture: factor 1, cut
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowW << " x " << c.windowH);
        const d::PictureView v = d::FitPicture(c.windowW, c.windowH, 180, 360);
        EXPECT_EQ(v.factor, c.factor);
        EXPECT_EQ(v.x, c.x);
        EXPECT_EQ(v.y, c.y);
        EXPECT_EQ(v.width, 180 * c.factor);
        EXPECT_EQ(v.height, 360 * c.factor);
    }
}

TEST(WindowScaleTest, TheMouseIsMappedBackToTheEnginesPixels)
{
    const d::PictureView v = d::FitPicture(400, 760, 180, 360);  // factor 2 at (20, 20)
    const struct {
        int wx, wy, px, py;
    } cases[] = {
        {20, 20, 0, 0}, {21, 21, 0, 0}, {22, 21, 1, 0},      // a 2 x 2 block is one pixel
        {379, 739, 179, 359},                                 // the last pixel's last window pixel
        {19, 19, 0, 0}, {0, 0, 0, 0},                         // the border: the nearest edge pixel
        {380, 740, 179, 359}, {399, 300, 179, 140},
        {-5, 100, 0, 40},                                     // outside the window (a drag)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wx << ", " << c.wy);
        int x = -1, y = -1;
        d::WindowToPicture(v, 180, 360, c.wx, c.wy, &x, &y);
        EXPECT_EQ(x, c.px);
        EXPECT_EQ(y, c.py);
    }
    const d::PictureView three = d::FitPicture(540, 1080, 180, 360);
    int x = 0, y = 0;
    d::WindowToPicture(three, 180, 360, 8, 5, &x, &y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);
}

TEST(WindowScaleTest, TheStartingFactorKeepsTheWindowUnderHalfTheScreen)
{
    const struct {
        int requested, clientH, screenH, factor;
    } cases[] = {
        {0, 360, 768, 1}, {1, 360, 2160, 1}, {2, 360, 768, 2}, {8, 360, 768, 8}, {9, 360, 768, 1},
        {-1, 360, 768, 1},    // 720 would be over half of 768
        {-1, 360, 1440, 1},   // 720 is half, not under it
        {-1, 360, 1441, 2},
        {-1, 360, 2160, 2},   // 1080 is half of 2160
        {-1, 360, 2161, 3},
        {-1, 360, 100, 1},    // never below 1
        {-1, 10, 100000, 8},  // never above 8
        {-2, 360, 2160, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested << " " << c.screenH);
        EXPECT_EQ(d::StartScale(c.requested, c.clientH, c.screenH), c.factor);
    }
}

TEST(WindowScaleTest, ABoxGoesOverTheWindowOnlyWhereItStaysOnTheScreen)
{
    // A 400 x 150 box over a 180 x 360 window on a 1024 x 768 screen.
    EXPECT_TRUE(d::BoxFitsOverWindow(400, 200, 180, 360, 0, 0, 1024, 768, 400, 150));
    EXPECT_FALSE(d::BoxFitsOverWindow(0, 200, 180, 360, 0, 0, 1024, 768, 400, 150));     // off the left
    EXPECT_TRUE(d::BoxFitsOverWindow(110, 200, 180, 360, 0, 0, 1024, 768, 400, 150));    // just on
    EXPECT_FALSE(d::BoxFitsOverWindow(109, 200, 180, 360, 0, 0, 1024, 768, 400, 150));
    EXPECT_FALSE(d::BoxFitsOverWindow(900, 200, 180, 360, 0, 0, 1024, 768, 400, 150));   // off the right
    EXPECT_FALSE(d::BoxFitsOverWindow(400, 700, 180, 360, 0, 0, 1024, 768, 400, 150));   // off the bottom
    EXPECT_FALSE(d::BoxFitsOverWindow(400, -200, 180, 360, 0, 0, 1024, 768, 400, 150));  // off the top
    EXPECT_TRUE(d::BoxFitsOverWindow(1500, 200, 180, 360, 1024, 0, 1280, 1024, 400, 150));  // a second screen
}
