// platform/platform.h - every service the engine calls on, and the choice of backend.
//
// A program names its backend once, before anything else touches the
// platform: the toy starts "sdl", tests and the headless run tool "headless".
// Nothing else (no environment variable, no file) chooses it.
#pragma once

#include "platform/boxes.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/sysinfo.h"
#include "platform/text.h"
#include "platform/timer.h"
#include "platform/types.h"
#include "platform/window.h"

namespace ovPlatform {

// Starts the named backend ("sdl" or "headless"). Returns false, with a
// one-line reason in *reason when given, when it cannot run here (no display
// for the SDL backend, for instance).
bool Start(const char* backendName, const char** reason = nullptr);
// Stops the backend, destroys every window and releases every lock.
void Stop();
bool IsStarted();

// The whole factor the desktop window starts at (platform/core/window_scale.h):
// 2..8 that many times the client size; -1 the largest factor that keeps the
// window under half the screen's height; anything else 1. The SDL backend
// reads it when it makes the window; the headless backend ignores it.
void SetWindowScale(int factor);
int WindowScale();

}  // namespace ovPlatform
