// examples/sound/sound_example.h - a sound played with copies, echo and pan,
// and a long one streamed from a sound pack.
#pragma once

#include <system/system.h>

namespace sound_example {

extern int Blip;   // sound object with four copies, so its echoes overlap
extern int Hum;    // the streamed object
extern int Pan;    // the blip's pan, -100 (left) .. 100 (right), in hundredths of the device unit

inline constexpr int kEchoIntervalMs = 120;
inline constexpr int kEchoes = 3;

extern const ovSystem::Application Application;

}  // namespace sound_example
