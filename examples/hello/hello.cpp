// examples/hello/hello.cpp - the smallest complete game: a start-up step, a
// load scene that makes a sprite, and a play scene that moves it with the
// arrow keys or the first joystick and prints two Japanese lines.
//
// This file is compiled with ovengine_use_shift_jis, so its plain string
// literals are Shift-JIS, as the engine wants. The u8 literal stays UTF-8 and
// is converted at run time, the way text read from a file would be.

#include "hello.h"

#include <draw/draw.h>
#include <draw/text/text.h>
#include <input/input.h>
#include <platform/window.h>

namespace hello {

int Sprite = 0;
float SpriteX = (kWidth - kSpriteSize) / 2;
float SpriteY = (kHeight - kSpriteSize) / 2;

namespace {

enum Scene { kLoad = 1, kPlay = 2 };

char HintLine[ov::TEXT_BUFFER];  // the hint, converted once at load

int LeftKey, RightKey, UpKey, DownKey;  // KeyState's 0 up, 1 pressed, 2 released, 3 held

// A raw 16-bit pixel of the back buffer from 8-bit channels.
int Pixel(int r, int g, int b)
{
    const ovDraw::PixelFormatInfo& f = ovDraw::PixelFormat;
    return static_cast<int>(((r * f.redMax / 255) << f.redShift) | ((g * f.greenMax / 255) << f.greenShift) |
                            ((b * f.blueMax / 255) << f.blueShift));
}

void Startup()
{
    ovDraw::Screen(kWidth, kHeight, 1);
    ovSystem::SceneNumber = kLoad;
}

void Activate(int) {}

void KeyHandler(int key)
{
    if (key == VK_ESCAPE) ovSystem::Quit();
}

// Draws the sprite on the back buffer (black is transparent: the default key)
// and copies it into an object of its own.
void LoadScene()
{
    Sprite = ovDraw::CreateObject(kSpriteSize, kSpriteSize, 2);
    ovDraw::Clear();
    ovDraw::FillRect(2, 2, 14, 14, Pixel(255, 220, 0));
    ovDraw::FillRect(6, 6, 10, 10, Pixel(255, 0, 0));
    ovDraw::GrabScreen(Sprite, 0, 0, kSpriteSize, kSpriteSize);
    ovSystem::Utf8ToSjis(reinterpret_cast<const char*>(u8"矢印キーで動きます。Escで終了。"), HintLine,
                         sizeof(HintLine));
    ovSystem::SceneNumber = kPlay;
}

void PlayScene()
{
    ovInput::KeyState(VK_LEFT, &LeftKey);
    ovInput::KeyState(VK_RIGHT, &RightKey);
    ovInput::KeyState(VK_UP, &UpKey);
    ovInput::KeyState(VK_DOWN, &DownKey);
    int stickX = 0, stickY = 0;
    ovInput::JoystickDirection(0, &stickX, &stickY);    // -1, 0 or +1 each; 0 without a joystick
    const float step = kSpeed * ovSystem::FrameDelta;  // every speed is per second
    if ((LeftKey & 1) || stickX < 0) SpriteX -= step;   // KeyState 1 and 3: down now
    if ((RightKey & 1) || stickX > 0) SpriteX += step;
    if ((UpKey & 1) || stickY < 0) SpriteY -= step;
    if ((DownKey & 1) || stickY > 0) SpriteY += step;
    if (SpriteX < 0) SpriteX = 0;
    if (SpriteY < 0) SpriteY = 0;
    if (SpriteX > kWidth - kSpriteSize) SpriteX = kWidth - kSpriteSize;
    if (SpriteY > kHeight - kSpriteSize) SpriteY = kHeight - kSpriteSize;

    ovDraw::Clear();
    ovDraw::Put(static_cast<int>(SpriteX), static_cast<int>(SpriteY), Sprite, 0, 0, kSpriteSize, kSpriteSize);
    ovDraw::Text(8, 8, "こんにちは、世界！");  // a Shift-JIS literal
    ovDraw::Text(8, 220, HintLine);              // converted from UTF-8
    ovDraw::Flip();
}

}  // namespace

const ovSystem::Application Application = {
    Startup, Activate, KeyHandler, {nullptr, LoadScene, PlayScene}, "Hello", kWidth, kHeight,
};

}  // namespace hello
