// platform/joystick.h - the joystick position query.
//
// Joysticks are numbered 0..15 in the order the system found them; a number
// keeps its device until the device is unplugged. Axis positions run from 0
// to 65535 with the centre near 32767: small x is left, small y is up (the
// second axis of a game controller's left stick is x, y; the right stick is
// u, r; the triggers z, v). Buttons are bits, bit 0 for button 1; a game
// controller numbers A, B, X, Y as buttons 1 to 4, then back, guide, start,
// the stick presses, the shoulder buttons and the d-pad. The point-of-view hat is in
// hundredths of a degree clockwise from forward, or JOY_POVCENTERED.
//
// Devices that are plugged in or removed while the program runs are found
// by the next query; joyConfigChanged makes the next query look again.
#pragma once

#include "platform/types.h"

using MMRESULT = UINT;

inline constexpr MMRESULT JOYERR_NOERROR = 0;
inline constexpr MMRESULT JOYERR_PARMS = 165;      // bad joystick number or record
inline constexpr MMRESULT JOYERR_UNPLUGGED = 167;  // no joystick under that number

inline constexpr DWORD JOY_RETURNX = 0x00000001;
inline constexpr DWORD JOY_RETURNY = 0x00000002;
inline constexpr DWORD JOY_RETURNZ = 0x00000004;
inline constexpr DWORD JOY_RETURNR = 0x00000008;
inline constexpr DWORD JOY_RETURNU = 0x00000010;
inline constexpr DWORD JOY_RETURNV = 0x00000020;
inline constexpr DWORD JOY_RETURNPOV = 0x00000040;
inline constexpr DWORD JOY_RETURNBUTTONS = 0x00000080;
inline constexpr DWORD JOY_RETURNCENTERED = 0x00000400;
inline constexpr DWORD JOY_USEDEADZONE = 0x00000800;  // positions near the centre read as the centre
inline constexpr DWORD JOY_RETURNALL = JOY_RETURNX | JOY_RETURNY | JOY_RETURNZ | JOY_RETURNR | JOY_RETURNU |
                                       JOY_RETURNV | JOY_RETURNPOV | JOY_RETURNBUTTONS;

inline constexpr DWORD JOY_POVCENTERED = 0xFFFF;
inline constexpr DWORD JOY_POVFORWARD = 0;
inline constexpr DWORD JOY_POVRIGHT = 9000;
inline constexpr DWORD JOY_POVBACKWARD = 18000;
inline constexpr DWORD JOY_POVLEFT = 27000;

// The position record: 52 bytes; dwSize must be 52 and dwFlags says what to
// fill. Fields not asked for are left as they were.
struct JOYINFOEX {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwXpos;
    DWORD dwYpos;
    DWORD dwZpos;
    DWORD dwRpos;
    DWORD dwUpos;
    DWORD dwVpos;
    DWORD dwButtons;       // bit n: button n + 1 is down
    DWORD dwButtonNumber;  // how many buttons are down
    DWORD dwPOV;
    DWORD dwReserved1;
    DWORD dwReserved2;
};
static_assert(sizeof(JOYINFOEX) == 52, "JOYINFOEX is the 52-byte record");

inline constexpr UINT JOYSTICKID1 = 0;
inline constexpr UINT JOYSTICKID2 = 1;

// JOYERR_NOERROR with the record filled, JOYERR_UNPLUGGED when nothing
// answers under that number, JOYERR_PARMS for a number above 15, a null
// record or a wrong dwSize.
MMRESULT joyGetPosEx(UINT joystick, JOYINFOEX* info);
// Tells the system the set of joysticks may have changed (flags 0).
MMRESULT joyConfigChanged(DWORD flags);
