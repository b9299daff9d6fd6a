// examples/scenes/scenes_example.cpp - scenes and what happens between them.
//
// Title: shows the high score over a faint copy of the game's background (a
// blend effect); Space fades out to the game, Escape quits.
// Game: a curtain opens it; Space scores 10 points; Enter closes the curtain,
// saves the score when it is a new best, and goes back to the title, which
// fades in.
//
// The fade's ten cells and the game's background tile are drawn by the load
// scene and grabbed into objects, so the example needs no image files.

#include "scenes_example.h"

#include <draw/draw.h>
#include <draw/text/text.h>
#include <platform/window.h>

namespace scenes_example {

int Score = 0;
int HighScore = 0;

namespace {

int Tile = 0;          // 64 x 48 background of the game
bool Leaving = false;  // the game's curtain is closing

constexpr int kCellWidth = 64;
constexpr int kCellHeight = 48;

void Startup()
{
    ovDraw::Screen(kWidth, kHeight, 1);
    ovSystem::SceneNumber = kLoad;
}

void Activate(int) {}

void KeyHandler(int key)
{
    if (ovDraw::TransitionStep != 0 || ovDraw::CurtainState > 0) return;  // nothing while one runs
    if (ovSystem::SceneNumber == kTitle) {
        if (key == VK_ESCAPE) ovSystem::Quit();
        if (key == VK_SPACE) {
            ovDraw::FadeOut();                 // ten frames; then the loop switches to PendingScene
            ovSystem::PendingScene = kGame;
        }
    } else if (ovSystem::SceneNumber == kGame) {
        if (key == VK_SPACE) Score += 10;
        if (key == VK_RETURN) {
            ovDraw::Curtain(1, 7, 1200.0f, 0);  // closing, towards the centre, 1200 pixels a second
            Leaving = true;
        }
    }
}

// The fade's cells (cell k covers k + 1 tenths of its rows; black is
// transparent) and the game's tile, drawn on the back buffer and grabbed.
void LoadScene()
{
    ovDraw::Clear();
    for (int k = 0; k < 10; ++k) {
        ovDraw::FillRect(k * kCellWidth, 0, k * kCellWidth + kCellWidth, (k + 1) * kCellHeight / 10, kFadePixel);
    }
    ovDraw::TransitionImage = ovDraw::CreateObject(10 * kCellWidth, kCellHeight, 2);
    ovDraw::GrabScreen(ovDraw::TransitionImage, 0, 0, 10 * kCellWidth, kCellHeight);

    ovDraw::Clear();
    ovDraw::FillRect(0, 0, kCellWidth, kCellHeight, static_cast<int>((ovDraw::PixelFormat.greenMask >> 1) & ovDraw::PixelFormat.greenMask));
    ovDraw::FillRect(4, 4, kCellWidth - 4, kCellHeight - 4, static_cast<int>(ovDraw::PixelFormat.greenMask));
    Tile = ovDraw::CreateObject(kCellWidth, kCellHeight, 2);
    ovDraw::GrabScreen(Tile, 0, 0, kCellWidth, kCellHeight);

    HighScore = ovSystem::LoadInt(kHighScoreFile);  // 0 when there is none yet
    ovSystem::SceneNumber = kTitle;
}

void TitleScene()
{
    if (ovSystem::SceneChanged) ovDraw::SetClip(0, 0, kWidth, kHeight);  // a closed curtain left it empty
    ovDraw::Clear();
    for (int y = 0; y < kHeight; y += kCellHeight) {  // the game's tile, faint: a 30% blend over black
        for (int x = 0; x < kWidth; x += kCellWidth) ovDraw::PutAlpha(x, y, 0.3f, Tile, 0, 0, kCellWidth, kCellHeight);
    }
    ovDraw::Text(260, 200, "場面の例");
    ovDraw::Print(260, 230, "ハイスコア %d", HighScore);
    ovDraw::Text(200, 260, "スペース：開始　Esc：終了");
    ovDraw::Flip();
}

void GameScene()
{
    if (ovSystem::SceneChanged) {
        Score = 0;
        Leaving = false;
        ovDraw::Curtain(0, 7, 1200.0f, 0);  // opening from the centre
    }
    ovDraw::CurtainStep();
    if (Leaving && ovDraw::CurtainState == -1) {  // closed: save and go back
        if (Score > HighScore) {
            HighScore = Score;
            ovSystem::SaveInt(kHighScoreFile, HighScore);
        }
        ovSystem::SceneNumber = kTitle;
        ovDraw::FadeIn();
    }
    ovDraw::Clear();
    for (int y = 0; y < kHeight; y += kCellHeight) {
        for (int x = 0; x < kWidth; x += kCellWidth) ovDraw::PutSolid(x, y, Tile, 0, 0, kCellWidth, kCellHeight);
    }
    ovDraw::Print(8, 8, "スコア %d　Enter：終わる", Score);
    ovDraw::Flip();
}

}  // namespace

const ovSystem::Application Application = {
    Startup, Activate, KeyHandler, {nullptr, LoadScene, TitleScene, GameScene}, "Scenes", kWidth, kHeight,
};

}  // namespace scenes_example
