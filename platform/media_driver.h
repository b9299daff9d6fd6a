// platform/media_driver.h - what a backend supplies to the MCI sequencer and
// to the joystick query of the platform core (platform/core/mci.cpp,
// platform/core/joystick.cpp). Only platform/ includes this header.
#pragma once

#include "platform/backend.h"

#include <cstdint>
#include <string>

namespace ovPlatform {

struct MusicDriver {
    // The sequencer's millisecond clock (the headless one reads the virtual
    // clock without the busy-wait rule of GetTicks).
    std::uint32_t (*Now)(Backend& b);
    // The General MIDI sound font to load; an empty string for none.
    std::string (*SoundFont)(Backend& b);
    // Every command string sent, with its result (the headless record).
    void (*Command)(Backend& b, const char* command, DWORD result);
};

// One device's state, as the system reads it.
struct JoystickReading {
    DWORD axes[6];     // x, y, z, r, u, v: 0..65535
    DWORD buttons;     // bit n: button n + 1
    DWORD pov;         // hundredths of a degree, or JOY_POVCENTERED
};

struct JoystickDriver {
    // False when nothing answers under that number (0..15).
    bool (*Read)(Backend& b, unsigned joystick, JoystickReading* reading);
    // Look for plugged and removed devices again.
    void (*Rescan)(Backend& b);
};

}  // namespace ovPlatform
