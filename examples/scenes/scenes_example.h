// examples/scenes/scenes_example.h - two scenes: a title and a game, a fade
// from the title, a curtain opening and closing the game, and a high score
// kept in a one-integer file.
#pragma once

#include <system/system.h>

namespace scenes_example {

enum Scene { kLoad = 1, kTitle = 2, kGame = 3 };

extern int Score;        // points of the game running
extern int HighScore;    // the best score, read from and saved to kHighScoreFile

inline constexpr char kHighScoreFile[] = "HISCORE.TXT";
inline constexpr int kWidth = 640;   // the fade tiles 64 x 48 cells over 640 x 480
inline constexpr int kHeight = 480;
inline constexpr int kFadePixel = 0x0010;  // the fade's colour as a raw pixel: dark blue in both 16-bit layouts

extern const ovSystem::Application Application;

}  // namespace scenes_example
