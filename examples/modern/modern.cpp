// examples/modern/modern.cpp - an application written the way a game maker
// writes one today: a PNG sprite with transparency (drawn keyed, then
// half-blended), Japanese text as UTF-8 u8"..." literals (no -fexec-charset,
// any C++20 compiler), failures read from ovSystem::LastError() instead of
// boxes, and a window that starts twice its size and can be resized.
//
//   modern            a window: the ball keyed and blended, a line of text
//   modern --check    the same on the headless backend, checking what was
//                     drawn; exit code 0 when everything holds

#include <draw/draw.h>
#include <draw/text/text.h>
#include <platform/headless/headless.h>
#include <platform/window.h>
#include <system/system.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Ball = 0;
std::string FailedLoadLine;  // what LastError said about a file that is not there

void Startup()
{
    ovSystem::QuietErrors = 1;  // failures as lines on standard error, no boxes
    ovDraw::Screen(320, 200, 1);
    Ball = ovDraw::LoadObject(u8"BALL.PNG", 1);  // a PNG; its clear pixels become the key
    if (!ovDraw::LoadObject(u8"まだない.png", 1)) FailedLoadLine = ovSystem::LastError();
    ovSystem::SceneNumber = 1;
}

void Scene()
{
    ovDraw::FillRect(0, 0, 320, 200, 0x39E7);     // grey
    ovDraw::Put(40, 40, Ball, 0, 0, 16, 16);      // keyed: the grey shows around the ball
    ovDraw::PutHalf(80, 40, Ball, 0, 0, 16, 16);  // blended half and half, still keyed
    ovDraw::Text(8, 120, u8"風鈴くじ: UTF-8 の文字");
    ovDraw::Flip();
}

void KeyHandler(int key)
{
    if (key == VK_ESCAPE) ovSystem::Quit();
}

void NoActivate(int) {}

ovSystem::Application MakeApplication()
{
    ovSystem::Application app{Startup, NoActivate, KeyHandler, {nullptr, Scene}};
    app.utf8Title = u8"モダン";
    app.width = 320;
    app.height = 200;
    app.scale = 2;
    return app;
}

// The headless run: two frames, then the picture's rules.
int Check(int argc, char** argv)
{
    namespace hl = ovPlatform::headless;
    if (!ovSystem::StartHeadless()) return 1;
    const std::string self = argv[0];
    hl::SetExecutablePath(self);  // BALL.PNG is beside the program
    hl::SetFrameHook([](unsigned frame) {
        if (frame == 2) hl::CloseBox();
    });
    if (ovSystem::RunHeadless(MakeApplication(), argc, argv) != 0) return 1;
    const hl::Image shown = hl::WindowImage();
    int failures = 0;
    auto expect = [&](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "modern --check: %s\n", what);
            ++failures;
        }
    };
    expect(Ball != 0, "BALL.PNG did not load");
    expect(shown.width == 320 && shown.height == 200, "the window is not 320 x 200");
    if (shown.width == 320) {
        expect(shown.At(40, 40) == 0x39E7, "the clear corner of the keyed ball is not the grey behind it");
        expect(shown.At(48, 48) != 0x39E7 && shown.At(48, 48) != 0, "the keyed ball's red is not drawn");
        expect(shown.At(45, 45) == 0x0001, "the ball's opaque black eye is not drawn (nudged off the key)");
        expect(shown.At(80, 40) == 0x39E7, "the clear corner of the blended ball is not the grey");
        const std::uint32_t mixed = shown.At(88, 48), solid = shown.At(48, 48);
        expect(mixed != solid && mixed != 0x39E7, "the blended ball is not a mix of red and grey");
        int text = 0;
        for (int y = 120; y < 136; ++y)
            for (int x = 8; x < 200; ++x) text += shown.At(x, y) == 0xFFFF;
        expect(text > 40, "the UTF-8 text was not drawn");
    }
    expect(FailedLoadLine.find("ovDraw::LoadObject: \xE3\x81\xBE\xE3\x81\xA0\xE3\x81\xAA\xE3\x81\x84.png: no such file") == 0,
           "LastError did not name the missing file and the reason");
    expect(hl::Boxes().empty(), "a box was shown although QuietErrors is set");
    ovSystem::StopHeadless();
    if (!failures) std::printf("modern --check: ok (%s)\n", FailedLoadLine.c_str());
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--check") == 0) return Check(argc, argv);
    return ovSystem::Run(MakeApplication(), argc, argv);
}
