// platform/headless/headless_media.cpp - the headless backend's MIDI
// sequencer clock and record, and its joysticks, all set by tests.
//
// The sequencer keeps time on the virtual clock and sounds through the
// headless mixer, so a piece's notes land in RenderAudio's output at the
// frames their times give. The joysticks are records a test fills.
//
// DEPENDENCIES: the platform core's sequencer and joystick query.

#include "platform/core/devices_internal.h"
#include "platform/core/mci_internal.h"
#include "platform/headless/headless.h"
#include "platform/joystick.h"
#include "platform/media_driver.h"

#include <array>

namespace ovPlatform::headless {
namespace {

struct MediaState {
    std::vector<MciRecord> commands;
    bool fontChosen = false;
    std::string font;
    std::array<JoystickInput, 16> joysticks{};
    std::array<bool, 16> connected{};
    unsigned configChanges = 0;
};

MediaState S;
MusicDriver music;
JoystickDriver joystick;

std::uint32_t NowSlot(Backend&) { return Now(); }

std::string SoundFontSlot(Backend&) { return S.fontChosen ? S.font : detail::DefaultSoundFont(); }

void CommandSlot(Backend&, const char* command, DWORD result) { S.commands.push_back(MciRecord{command, result}); }

bool ReadSlot(Backend&, unsigned id, JoystickReading* reading)
{
    if (id >= S.joysticks.size() || !S.connected[id]) return false;
    const JoystickInput& in = S.joysticks[id];
    *reading = JoystickReading{{in.x, in.y, in.z, in.r, in.u, in.v}, in.buttons, in.pov};
    return true;
}

void RescanSlot(Backend&) { ++S.configChanges; }

}  // namespace

void InstallHeadlessMedia(Backend& b)
{
    S = MediaState{};
    music = MusicDriver{NowSlot, SoundFontSlot, CommandSlot};
    joystick = JoystickDriver{ReadSlot, RescanSlot};
    b.music = &music;
    b.joystick = &joystick;
}

// * * * Control interface * * *

const std::vector<MciRecord>& MciCommands() { return S.commands; }
void ClearMciCommands() { S.commands.clear(); }
void SetMidiSoundFont(const std::string& path)
{
    S.fontChosen = true;
    S.font = path;
}
std::string MidiSoundFont() { return S.fontChosen ? S.font : detail::DefaultSoundFont(); }

void SetJoystick(unsigned id, const JoystickInput& input)
{
    if (id >= S.joysticks.size()) return;
    S.joysticks[id] = input;
    S.connected[id] = true;
}
void UnplugJoystick(unsigned id)
{
    if (id < S.connected.size()) S.connected[id] = false;
}
unsigned JoystickConfigChanges() { return S.configChanges; }

}  // namespace ovPlatform::headless
