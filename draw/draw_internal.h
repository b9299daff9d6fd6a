// draw/draw_internal.h - ovDraw internals other modules of the engine use.
#pragma once

namespace ovDraw::detail {

// True once the display device exists (between Screen and ReleaseScreen).
bool DeviceExists();
// Make the desktop's surface the visible one so a message box can be seen
// over an exclusive full-screen display (FlipToGDISurface); nothing without a device.
void ShowDesktopSurface();
// True while the back buffer is 16-bit and the lookup tables of the 16-bit
// effects were built for its layout (Screen on a 16-bit desktop); the blend
// effects draw nothing otherwise.
extern bool EffectTablesReady;

}  // namespace ovDraw::detail
