// platform/core/joystick.cpp - the joystick position query over the
// backend's joystick driver: the record's checks, the fields asked for and
// the dead zone.
//
// LIMITATIONS: the dead zone is fixed (2048 each side of the middle, 1/32 of
// the range); JOY_RETURNCENTERED and raw data are not distinguished.
// DEPENDENCIES: the backend's JoystickDriver (platform/media_driver.h).

#include "platform/joystick.h"

#include "platform/media_driver.h"

namespace {

constexpr UINT kMaxJoysticks = 16;
constexpr DWORD kMiddle = 32768;
constexpr DWORD kDeadZone = 65536 / 32;

DWORD DeadZone(DWORD position)
{
    DWORD distance = position > kMiddle ? position - kMiddle : kMiddle - position;
    return distance < kDeadZone ? kMiddle : position;
}

}  // namespace

MMRESULT joyGetPosEx(UINT joystick, JOYINFOEX* info)
{
    if (!info || info->dwSize != sizeof(JOYINFOEX) || joystick >= kMaxJoysticks) return JOYERR_PARMS;
    ovPlatform::Backend& b = ovPlatform::CurrentBackend();
    ovPlatform::JoystickReading r{};
    if (!b.joystick || !b.joystick->Read(b, joystick, &r)) return JOYERR_UNPLUGGED;
    const DWORD flags = info->dwFlags;
    DWORD* const fields[6] = {&info->dwXpos, &info->dwYpos, &info->dwZpos, &info->dwRpos, &info->dwUpos, &info->dwVpos};
    const DWORD asks[6] = {JOY_RETURNX, JOY_RETURNY, JOY_RETURNZ, JOY_RETURNR, JOY_RETURNU, JOY_RETURNV};
    for (int i = 0; i < 6; ++i) {
        if (!(flags & asks[i])) continue;
        DWORD v = r.axes[i] > 65535 ? 65535 : r.axes[i];
        *fields[i] = (flags & JOY_USEDEADZONE) ? DeadZone(v) : v;
    }
    if (flags & JOY_RETURNBUTTONS) {
        info->dwButtons = r.buttons;
        DWORD count = 0;
        for (DWORD bits = r.buttons; bits; bits &= bits - 1) ++count;
        info->dwButtonNumber = count;
    }
    if (flags & JOY_RETURNPOV) info->dwPOV = r.pov;
    return JOYERR_NOERROR;
}

MMRESULT joyConfigChanged(DWORD flags)
{
    if (flags != 0) return JOYERR_PARMS;
    ovPlatform::Backend& b = ovPlatform::CurrentBackend();
    if (b.joystick && b.joystick->Rescan) b.joystick->Rescan(b);
    return JOYERR_NOERROR;
}
