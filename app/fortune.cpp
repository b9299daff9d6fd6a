// app/fortune.cpp - the toy: the load scene, the fortune scene and its keys.
//
// The window shows one frame of the strip "FUURIN.bmp" enlarged ten times. A
// draw spins through the eleven faces, slowing by two frames per step, then
// flashes between the face it stopped on and the strip's flash frame, then
// holds the face and prints its fortune. Everything is counted in frames.
//
// DEPENDENCIES: ovDraw (object loading, clear, stretch, print, flip), ovSystem.

#include "app/fortune.h"

#include "draw/draw.h"
#include "draw/objects.h"
#include "draw/text/text.h"
#include "platform/window.h"
#include "system/system.h"

namespace ovApp {

int FortuneObject = 0;
int RandomOffset = 0;
int SpinCounter = 1;
int StepCounter = 0;
int Face = 0;

// The fortune of each face: the grade, then two lines of advice. The file is
// compiled with a Shift-JIS execution character set, so these literals are the
// engine's Shift-JIS bytes.
const FortuneText FortuneTable[11] = {
    {"小吉", "無理は禁物。でも、", "悪くもなりません。"},  // 0
    {"吉", "昔なくしたものが、", "出てくるかも。"},  // 1
    {"大凶", "他人の発言をとかく", "悪く取りがちな日。"},  // 2
    {"中吉", "少しの努力で叶います。", "問題は努力できるかどうか。"},  // 3
    {"凶", "運勢は下り坂。", "うーん。今日は我慢の一日。"},  // 4
    {"末吉", "思わぬ出費があるかも。", "出費は控えめに。"},  // 5
    {"小吉", "友人と仲良くやって", "行けそうです。"},  // 6
    {"中吉", "いい方です。多少無理を", "しても何とかなるでしょう。"},  // 7
    {"大吉", "今日の運勢はあなたの味方。", "なんとかなります！"},  // 8
    {"大吉", "意外なところから、", "見つかるでしょう。"},  // 9
    {"ハズレ", "まずいです。今日は", "早く帰るようにしましょう。"},  // 10
};

namespace {

constexpr int kFrameWidth = 18;
constexpr int kFrameHeight = 36;
constexpr int kFlashFrame = 10;

void Startup()
{
    ovDraw::Screen(180, 360, 1);
    ovSystem::SceneNumber = 1;
    ovSystem::PreviousScene = 0;
}

void Activate(int) {}

}  // namespace

void LoadScene()
{
    FortuneObject = ovDraw::LoadObject("FUURIN.bmp", 2);
    ovSystem::SceneNumber = 2;
    ovSystem::PreviousScene = 0;
    RandomOffset = ovSystem::Random() % 20;
}

void FortuneScene()
{
    ovDraw::Clear();
    if (SpinCounter < RandomOffset + 35) {
        // Spinning: each face stays one frame longer than the one before.
        ++StepCounter;
        if (StepCounter > SpinCounter) {
            SpinCounter += 2;
            StepCounter = 0;
            if (++Face > 10) Face = 0;
        }
    } else if (SpinCounter < RandomOffset + 55) {
        // Flashing: odd counts show the flash frame instead of the face.
        ++SpinCounter;
        if (SpinCounter % 2 == 1) {
            ovDraw::Stretch(0, 0, FortuneObject, kFlashFrame * kFrameWidth, 0, kFlashFrame * kFrameWidth + kFrameWidth,
                            kFrameHeight, 180, 360);
            ovDraw::Flip();
            return;
        }
    }
    ovDraw::Stretch(0, 0, FortuneObject, Face * kFrameWidth, 0, Face * kFrameWidth + kFrameWidth, kFrameHeight, 180, 360);
    if (SpinCounter >= RandomOffset + 55) {
        const FortuneText& f = FortuneTable[Face >= 1 && Face <= 10 ? Face : 0];
        ovDraw::Print(15, 300, "%s", f.grade);
        ovDraw::Print(15, 315, "%s", f.line1);
        ovDraw::Print(15, 330, "%s", f.line2);
    }
    ovDraw::Flip();
}

void KeyHandler(int code)
{
    switch (code) {
    case VK_TAB:
        if (++Face > 10) Face = 0;
        break;
    case VK_ESCAPE:
        ovSystem::Quit();
        break;
    case VK_SPACE:
        SpinCounter = 0;  // a new draw from the current face, at the fastest speed
        break;
    default:
        break;
    }
}

const ovSystem::detail::Application FortuneApplication = {Startup, Activate, KeyHandler, {nullptr, LoadScene, FortuneScene}};

}  // namespace ovApp
