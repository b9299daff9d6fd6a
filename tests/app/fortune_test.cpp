// The fortune toy end to end on the headless backend: the real shell, window
// procedure, scenes, display and text, read back from what the window shows.

#include "app/fortune.h"
#include "draw/draw.h"
#include "platform/headless/headless.h"
#include "platform/window.h"
#include "system/system.h"
#include "tests/support/program.h"

#include "draw/objects.h"
#include "tests/support/image_compare.h"

#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace hl = ovPlatform::headless;
class FortuneTest : public ovtest::HeadlessTest {};
using ovtest::RunProgram;

namespace {

// The texts' box is navy: a pixel of it inside the grade's line.
bool TextsShown()
{
    hl::Image image = hl::WindowImage();
    if (image.width < 180 || image.height < 360) return false;
    COLORREF c = image.Colour(16, 301);
    return GetRValue(c) < 16 && GetGValue(c) < 16 && GetBValue(c) >= 96;
}

struct Draw {
    int steps = 0;          // face changes seen
    int finalFace = -1;
    unsigned textsFrame = 0;  // loop frame after which the texts were first shown
};

// Runs the toy with the given random offset until the texts show (or a limit).
Draw RunDraw(int offset, std::vector<std::pair<unsigned, int>> presses = {}, unsigned stopAfterTexts = 0)
{
    Draw d;
    int lastFace = 0;
    RunProgram(ovApp::FortuneApplication, [&](unsigned frame) {
        if (frame == 2) ovApp::RandomOffset = offset;  // the load scene drew it in frame 1
        if (frame > 2 && ovApp::Face != lastFace) {
            ++d.steps;
            lastFace = ovApp::Face;
        }
        if (frame > 2 && d.textsFrame == 0 && TextsShown()) d.textsFrame = frame - 1;
        for (auto [at, key] : presses) {
            if (at == frame) hl::PressKey(key);
        }
        if (d.textsFrame && frame >= d.textsFrame + 1 + stopAfterTexts) hl::CloseBox();
    }, 3000);
    d.finalFace = ovApp::Face;
    return d;
}

struct Texts {
    const char* grade;
    const char* line1;
    const char* line2;
};

// Each face's fortune as the window must print it (Shift-JIS bytes).
const Texts kFortunes[11] = {
    {"\x8F\xAC\x8Bg",  // 0: 小吉
     "\x96\xB3\x97\x9D\x82\xCD\x8B\xD6\x95\xA8\x81" "B\x82\xC5\x82\xE0\x81" "A",  // 無理は禁物。でも、
     "\x88\xAB\x82\xAD\x82\xE0\x82\xC8\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B"},  // 悪くもなりません。
    {"\x8Bg",  // 1: 吉
     "\x90\xCC\x82\xC8\x82\xAD\x82\xB5\x82\xBD\x82\xE0\x82\xCC\x82\xAA\x81" "A",  // 昔なくしたものが、
     "\x8Fo\x82\xC4\x82\xAD\x82\xE9\x82\xA9\x82\xE0\x81" "B"},  // 出てくるかも。
    {"\x91\xE5\x8B\xA5",  // 2: 大凶
     "\x91\xBC\x90l\x82\xCC\x94\xAD\x8C\xBE\x82\xF0\x82\xC6\x82\xA9\x82\xAD",  // 他人の発言をとかく
     "\x88\xAB\x82\xAD\x8E\xE6\x82\xE8\x82\xAA\x82\xBF\x82\xC8\x93\xFA\x81" "B"},  // 悪く取りがちな日。
    {"\x92\x86\x8Bg",  // 3: 中吉
     "\x8F\xAD\x82\xB5\x82\xCC\x93w\x97\xCD\x82\xC5\x8A\x90\x82\xA2\x82\xDC\x82\xB7\x81" "B",  // 少しの努力で叶います。
     "\x96\xE2\x91\xE8\x82\xCD\x93w\x97\xCD\x82\xC5\x82\xAB\x82\xE9\x82\xA9\x82\xC7\x82\xA4\x82\xA9\x81" "B"},  // 問題は努力できるかどうか。
    {"\x8B\xA5",  // 4: 凶
     "\x89^\x90\xA8\x82\xCD\x89\xBA\x82\xE8\x8D\xE2\x81" "B",  // 運勢は下り坂。
     "\x82\xA4\x81[\x82\xF1\x81" "B\x8D\xA1\x93\xFA\x82\xCD\x89\xE4\x96\x9D\x82\xCC\x88\xEA\x93\xFA\x81" "B"},  // うーん。今日は我慢の一日。
    {"\x96\x96\x8Bg",  // 5: 末吉
     "\x8Ev\x82\xED\x82\xCA\x8Fo\x94\xEF\x82\xAA\x82\xA0\x82\xE9\x82\xA9\x82\xE0\x81" "B",  // 思わぬ出費があるかも。
     "\x8Fo\x94\xEF\x82\xCD\x8DT\x82\xA6\x82\xDF\x82\xC9\x81" "B"},  // 出費は控えめに。
    {"\x8F\xAC\x8Bg",  // 6: 小吉
     "\x97" "F\x90l\x82\xC6\x92\x87\x97\xC7\x82\xAD\x82\xE2\x82\xC1\x82\xC4",  // 友人と仲良くやって
     "\x8Ds\x82\xAF\x82\xBB\x82\xA4\x82\xC5\x82\xB7\x81" "B"},  // 行けそうです。
    {"\x92\x86\x8Bg",  // 7: 中吉
     "\x82\xA2\x82\xA2\x95\xFB\x82\xC5\x82\xB7\x81" "B\x91\xBD\x8F\xAD\x96\xB3\x97\x9D\x82\xF0",  // いい方です。多少無理を
     "\x82\xB5\x82\xC4\x82\xE0\x89\xBD\x82\xC6\x82\xA9\x82\xC8\x82\xE9\x82\xC5\x82\xB5\x82\xE5\x82\xA4\x81" "B"},  // しても何とかなるでしょう。
    {"\x91\xE5\x8Bg",  // 8: 大吉
     "\x8D\xA1\x93\xFA\x82\xCC\x89^\x90\xA8\x82\xCD\x82\xA0\x82\xC8\x82\xBD\x82\xCC\x96\xA1\x95\xFB\x81" "B",  // 今日の運勢はあなたの味方。
     "\x82\xC8\x82\xF1\x82\xC6\x82\xA9\x82\xC8\x82\xE8\x82\xDC\x82\xB7\x81I"},  // なんとかなります！
    {"\x91\xE5\x8Bg",  // 9: 大吉
     "\x88\xD3\x8AO\x82\xC8\x82\xC6\x82\xB1\x82\xEB\x82\xA9\x82\xE7\x81" "A",  // 意外なところから、
     "\x8C\xA9\x82\xC2\x82\xA9\x82\xE9\x82\xC5\x82\xB5\x82\xE5\x82\xA4\x81" "B"},  // 見つかるでしょう。
    {"\x83n\x83Y\x83\x8C",  // 10: ハズレ
     "\x82\xDC\x82\xB8\x82\xA2\x82\xC5\x82\xB7\x81" "B\x8D\xA1\x93\xFA\x82\xCD",  // まずいです。今日は
     "\x91\x81\x82\xAD\x8B" "A\x82\xE9\x82\xE6\x82\xA4\x82\xC9\x82\xB5\x82\xDC\x82\xB5\x82\xE5\x82\xA4\x81" "B"},  // 早く帰るようにしましょう。
};

// The window as it must look while strip frame cell of the loaded strip is
// stretched over the whole display: each strip pixel ten times in x and y.
hl::Image Enlarged(int cell, const ovPlatform::PixelLayout& layout)
{
    const hl::Image strip = hl::SurfaceImage(ovDraw::Objects[ovApp::FortuneObject].surface);
    return ovtest::MakeImage(180, 360, layout, [&](int x, int y) { return strip.At(cell * 18 + x / 10, y / 10); });
}

}  // namespace

TEST_F(FortuneTest, FirstDrawWithOffsetZeroStopsOnFaceSix)
{
    Draw d = RunDraw(0);
    EXPECT_EQ(d.steps, 17);
    EXPECT_EQ(d.finalFace, 6);
    // Loop frame 1 is the load scene, so scene 2's 327th frame is loop frame 328.
    EXPECT_EQ(d.textsFrame, 328u);
    EXPECT_TRUE(hl::Boxes().empty());
}

TEST_F(FortuneTest, FirstDrawWithOffsetNineteenStopsOnFaceFive)
{
    Draw d = RunDraw(19);
    EXPECT_EQ(d.steps, 27);
    EXPECT_EQ(d.finalFace, 5);
}

TEST_F(FortuneTest, SpaceRestartsTheDrawWithEighteenSteps)
{
    // Let the first draw stop, then press Space and count the second draw's steps.
    int stepsAfterSpace = -1, lastFace = -1;
    unsigned spaceFrame = 0, stoppedAgain = 0;
    RunProgram(ovApp::FortuneApplication, [&](unsigned frame) {
        if (frame == 2) ovApp::RandomOffset = 0;
        if (!spaceFrame && frame > 2 && TextsShown()) {
            spaceFrame = frame;
            hl::PressKey(VK_SPACE);
            stepsAfterSpace = 0;
            lastFace = ovApp::Face;
            return;
        }
        if (spaceFrame && !stoppedAgain) {
            if (ovApp::Face != lastFace) {
                ++stepsAfterSpace;
                lastFace = ovApp::Face;
            }
            if (frame > spaceFrame + 1 && TextsShown()) stoppedAgain = frame;
        }
        if (stoppedAgain) hl::CloseBox();
    }, 3000);
    EXPECT_EQ(stepsAfterSpace, 18);
    EXPECT_EQ(ovApp::Face, (6 + 18) % 11);
}

TEST_F(FortuneTest, TabCyclesEveryFortuneAndBackToFaceZero)
{
    std::vector<int> faces;
    unsigned stopped = 0;
    RunProgram(ovApp::FortuneApplication, [&](unsigned frame) {
        if (frame == 2) ovApp::RandomOffset = 0;
        if (!stopped && frame > 2 && TextsShown()) stopped = frame;
        if (!stopped) return;
        faces.push_back(ovApp::Face);
        if (faces.size() == 12) {
            hl::CloseBox();
            return;
        }
        hl::PressKey(VK_TAB);
    }, 3000);
    EXPECT_EQ(faces, (std::vector<int>{6, 7, 8, 9, 10, 0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(FortuneTest, EscapeTwiceQuitsOnceWithExitCodeZero)
{
    int rc = RunProgram(ovApp::FortuneApplication, [](unsigned frame) {
        if (frame == 20) {
            hl::PressKey(VK_ESCAPE);
            hl::PressKey(VK_ESCAPE);
        }
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ovSystem::QuitDone, 1);
    EXPECT_EQ(hl::FrameCount(), 19u);
    EXPECT_FALSE(hl::MainWindowInfo().exists);
}

TEST_F(FortuneTest, MissingStripShowsTheLoadErrorAndTheToyGoesOn)
{
    char dir[] = "/tmp/ovfortune-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    hl::SetExecutablePath(std::string(dir) + "/fuurin");
    Draw d = RunDraw(0);
    ASSERT_EQ(hl::Boxes().size(), 1u);
    // "ovDraw::LoadObject : BMPファイルを読み込めません"
    EXPECT_EQ(hl::Boxes()[0].text,
              "ovDraw::LoadObject : BMP\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1");
    EXPECT_EQ(ovApp::FortuneObject, 0);
    EXPECT_EQ(d.textsFrame, 328u);  // the draw runs on object 0 and the texts still appear
}

// The texts reach the text layer byte for byte: once the draw has stopped,
// every frame prints the face's grade and two advice lines at (15, 300),
// (15, 315) and (15, 330), and nothing else; no frame before prints any.
TEST_F(FortuneTest, EveryFacePrintsItsThreeTextsByteForByte)
{
    std::vector<hl::TextRecord> drawn;  // by the frame before the hook's
    hl::SetTextHook([&](const hl::TextRecord& r) { drawn.push_back(r); });
    std::map<int, std::vector<hl::TextRecord>> byFace;
    unsigned firstTexts = 0;  // the loop frame that printed first
    RunProgram(ovApp::FortuneApplication, [&](unsigned frame) {
        if (frame == 2) ovApp::RandomOffset = 0;
        if (!firstTexts && !drawn.empty()) firstTexts = frame - 1;
        if (firstTexts) {
            byFace.emplace(ovApp::Face, drawn);  // the face the frame showed
            if (byFace.size() == 11) hl::CloseBox();
            else hl::PressKey(VK_TAB);
        }
        drawn.clear();
    }, 3000);
    EXPECT_EQ(firstTexts, 328u);  // the frame the draw stops in, as the window shows it
    ASSERT_EQ(byFace.size(), 11u);
    for (int face = 0; face < 11; ++face) {
        SCOPED_TRACE(face);
        const Texts& t = kFortunes[face];
        const std::vector<hl::TextRecord>& got = byFace[face];
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0].text, t.grade);
        EXPECT_EQ(got[1].text, t.line1);
        EXPECT_EQ(got[2].text, t.line2);
        EXPECT_EQ(got[0].x, 15);
        EXPECT_EQ(got[0].y, 300);
        EXPECT_EQ(got[1].x, 15);
        EXPECT_EQ(got[1].y, 315);
        EXPECT_EQ(got[2].x, 15);
        EXPECT_EQ(got[2].y, 330);
    }
}

// The flash: after the last step the window alternates the stopped face
// and strip frame 10, twenty frames in all (face first, frame 10 last), then
// holds the face; compared image for image with the strip enlarged.
TEST_F(FortuneTest, TheFlashAlternatesTheStoppedFaceWithStripFrameTen)
{
    bool texts = false;
    hl::SetTextHook([&](const hl::TextRecord&) { texts = true; });
    std::deque<hl::Image> shown;  // the last 22 frames, oldest first
    int stoppedFace = -1;
    hl::Image face, flash;  // taken from the strip while it is loaded
    RunProgram(ovApp::FortuneApplication, [&](unsigned frame) {
        if (frame == 2) ovApp::RandomOffset = 0;
        if (frame <= 2 || stoppedFace >= 0) return;
        shown.push_back(hl::WindowImage());
        if (shown.size() > 22) shown.pop_front();
        if (texts) {
            stoppedFace = ovApp::Face;
            face = Enlarged(stoppedFace, shown.back().layout);
            flash = Enlarged(10, shown.back().layout);
            hl::CloseBox();
        }
    }, 3000);
    ASSERT_EQ(stoppedFace, 6);
    ASSERT_EQ(shown.size(), 22u);
    // Frame 0: the last spinning frame; 1..20 the flash; 21 the stopped face with its texts.
    EXPECT_TRUE(ovtest::SameImage(shown[0], face, "spin"));
    for (int k = 1; k <= 20; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(ovtest::SameImage(shown[k], k % 2 ? face : flash, "flash" + std::to_string(k)));
    }
    EXPECT_TRUE(
        ovtest::SameImage(ovtest::Crop(shown[21], 0, 0, 180, 290), ovtest::Crop(face, 0, 0, 180, 290), "stopped"));
}

// Space in the middle of a spin starts a new draw from the face shown: the
// first step comes at once, the faces then stay 3, 5, 7, ... frames, and
// the draw stops eighteen steps on.
TEST_F(FortuneTest, SpaceWhileSpinningRestartsAtTheFastestSpeed)
{
    constexpr unsigned kSpace = 100;  // well inside the first draw's spin
    bool texts = false;
    hl::SetTextHook([&](const hl::TextRecord&) { texts = true; });
    std::vector<int> faces;  // the face after each frame from kSpace on
    int faceAtSpace = -1;
    RunProgram(ovApp::FortuneApplication, [&](unsigned frame) {
        if (frame == 2) ovApp::RandomOffset = 0;
        if (frame == kSpace) {
            ASSERT_FALSE(texts);
            faceAtSpace = ovApp::Face;
            hl::PressKey(VK_SPACE);
        }
        if (frame > kSpace) faces.push_back(ovApp::Face);
        if (texts) hl::CloseBox();
    }, 3000);
    ASSERT_TRUE(texts) << "the new draw never stopped";
    ASSERT_FALSE(faces.empty());
    // Runs of equal faces after the press.
    std::vector<std::pair<int, int>> runs;  // face, frames
    for (int f : faces) {
        if (runs.empty() || runs.back().first != f) runs.push_back({f, 0});
        ++runs.back().second;
    }
    ASSERT_EQ(runs.size(), 18u);
    for (int k = 0; k < 18; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(runs[k].first, (faceAtSpace + 1 + k) % 11);
        if (k < 17) {
            EXPECT_EQ(runs[k].second, 3 + 2 * k);
        }
    }
}
