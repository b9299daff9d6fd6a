// Runs the hello example on the headless backend of the installed engine:
// the right arrow held for a second moves the sprite, the window shows it,
// and the two ways of writing Japanese text give the same bytes. Exit 0 when
// all holds; otherwise one line per failed check and exit 1.

#include "hello.h"

#include <platform/headless/headless.h>
#include <platform/window.h>

#include <cstdio>
#include <cstring>

namespace hl = ovPlatform::headless;

int main()
{
    int failed = 0;
    auto check = [&](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "hello_check: %s\n", what);
            ++failed;
        }
    };
    if (!ovSystem::StartHeadless()) return std::fprintf(stderr, "hello_check: no headless backend\n"), 1;
    float startX = 0, endX = 0;
    hl::Image shown;
    hl::SetFrameHook([&](unsigned frame) {
        if (frame == 3) {
            startX = hello::SpriteX;
            hl::KeyDown(VK_RIGHT);
        }
        if (frame == 63) {
            hl::KeyUp(VK_RIGHT);
            endX = hello::SpriteX;
            shown = hl::WindowImage();
        }
        if (frame == 64) hl::PressKey(VK_ESCAPE);
        if (frame > 200) hl::CloseBox();
    });
    char name[] = "hello_check";
    char* argv[] = {name, nullptr};
    check(ovSystem::RunHeadless(hello::Application, 1, argv) == 0, "the run did not end with 0");
    check(hl::FrameCount() < 100, "Escape did not quit");
    float moved = endX - startX;
    check(moved > hello::kSpeed - 4 && moved < hello::kSpeed + 4, "the sprite did not move at its speed");
    check(shown.width == hello::kWidth && shown.height == hello::kHeight, "the window is not the display's size");
    if (shown.width == hello::kWidth) {
        COLORREF c = shown.Colour(static_cast<int>(hello::SpriteX) + 8, static_cast<int>(hello::SpriteY) + 8);
        check(GetRValue(c) > 200 && GetGValue(c) < 50, "the sprite's red centre is not where the sprite is");
    }
    char converted[64];
    ovSystem::Utf8ToSjis(reinterpret_cast<const char*>(u8"こんにちは"), converted, sizeof(converted));
    check(std::strcmp(converted, "こんにちは") == 0 && std::strlen(converted) == 10,
          "UTF-8 converted at run time differs from the Shift-JIS literal");
    ovSystem::StopHeadless();
    if (!failed) std::printf("hello_check: ok\n");
    return failed ? 1 : 0;
}
