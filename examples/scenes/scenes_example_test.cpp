// The scenes example on the headless backend: the fade covers the title in
// ten frames and switches to the game, the curtain opens the game from the
// centre and closes it, and the high score is saved only when beaten.

#include "scenes_example.h"

#include <draw/draw.h>
#include <platform/headless/headless.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace hl = ovPlatform::headless;
using namespace scenes_example;

class ScenesExampleTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ovSystem::StartHeadless());
        char pattern[] = "/tmp/ovscenes_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        hl::SetExecutablePath(folder_ + "/scenes");
        hl::SetSystemDirectory(folder_);
    }
    void TearDown() override
    {
        ovSystem::StopHeadless();
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }
    std::string folder_;
};

// Share of the window's pixels that are the fade's colour, or green (the game's tile).
double Share(const hl::Image& image, bool green)
{
    int hits = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            COLORREF c = image.Colour(x, y);
            bool fade = GetRValue(c) < 8 && GetGValue(c) < 8 && GetBValue(c) > 100;
            bool tile = GetRValue(c) < 8 && GetGValue(c) > 100 && GetBValue(c) < 8;
            if (green ? tile : fade) ++hits;
        }
    }
    return static_cast<double>(hits) / (image.width * image.height);
}

// A game of five points (50) against a saved best of 30 and of 80.
TEST_P(ScenesExampleTest, FadeCurtainAndHighScore)
{
    const int savedBest = GetParam();
    bool saved = false;
    std::vector<double> fade, curtain, closing;
    std::vector<int> scenes;
    hl::Image title;
    hl::SetFrameHook([&](unsigned frame) {
        if (frame == 1) {
            ovSystem::SaveInt(kHighScoreFile, savedBest);  // before the load scene reads it
            saved = true;
        }
        if (frame == 5) {
            title = hl::WindowImage();
            hl::PressKey(VK_SPACE);  // title: fade out
        }
        if (frame >= 6 && frame <= 16) fade.push_back(Share(hl::WindowImage(), false));
        if (frame >= 16 && frame <= 40) curtain.push_back(Share(hl::WindowImage(), true));
        if (frame >= 41 && frame <= 45) hl::PressKey(VK_SPACE);         // game: five times 10 points
        if (frame == 50) hl::PressKey(VK_RETURN);                      // curtain closes
        if (frame >= 51 && frame <= 80) closing.push_back(Share(hl::WindowImage(), true));
        scenes.push_back(ovSystem::SceneNumber);
        if (frame == 90) hl::PressKey(VK_ESCAPE);                      // title: quit
        if (frame > 200) hl::CloseBox();
    });
    ASSERT_EQ(ovSystem::RunHeadless(Application, 0, nullptr), 0);
    ASSERT_TRUE(saved);
    EXPECT_LT(hl::FrameCount(), 100u);

    // The title shows the game's tile at 30% over black: a dim green.
    ASSERT_EQ(title.width, kWidth);
    COLORREF faint = title.Colour(kWidth - 32, kHeight - 24);  // a tile's centre, away from the texts
    EXPECT_NEAR(GetGValue(faint), 255 * 0.3, 20);
    EXPECT_LT(GetRValue(faint), 8);
    // The fade covers more of the title each frame until the whole window.
    ASSERT_EQ(fade.size(), 11u);
    EXPECT_LT(fade[1], 0.2);
    for (std::size_t i = 2; i < 10; ++i) EXPECT_GE(fade[i], fade[i - 1]) << i;
    EXPECT_GT(fade[9], 0.95);
    // Then the game: the curtain shows more of it each frame until all of it.
    EXPECT_LT(curtain[2], 0.5);
    EXPECT_GT(curtain.back(), 0.6);
    for (std::size_t i = 3; i < curtain.size(); ++i) EXPECT_GE(curtain[i], curtain[i - 1]) << i;
    // Closing hides it again, and the title comes back.
    EXPECT_LT(closing.back(), 0.01);
    EXPECT_EQ(scenes.back(), kTitle);
    EXPECT_EQ(Score, 50);

    const int best = savedBest > 50 ? savedBest : 50;
    EXPECT_EQ(HighScore, best);
    EXPECT_EQ(ovSystem::LoadInt(kHighScoreFile), best);
}

INSTANTIATE_TEST_SUITE_P(SavedBest, ScenesExampleTest, ::testing::Values(30, 80));

}  // namespace
