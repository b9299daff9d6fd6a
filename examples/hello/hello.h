// examples/hello/hello.h - a sprite moved by the arrow keys, and Japanese text.
#pragma once

#include <system/system.h>

namespace hello {

extern int Sprite;         // the sprite's object number
extern float SpriteX;      // its top-left corner on the display
extern float SpriteY;

inline constexpr int kWidth = 320;      // the display and the window's client area
inline constexpr int kHeight = 240;
inline constexpr int kSpriteSize = 16;
inline constexpr float kSpeed = 120.0f; // pixels per second

extern const ovSystem::Application Application;

}  // namespace hello
