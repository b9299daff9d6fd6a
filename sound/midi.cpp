// sound/midi.cpp - MIDI music: one piece at a time through the sequencer's
// command strings under the alias "midi", played again or closed when the
// window procedure passes on the notification of its end.
//
// No result of a sequencer command is examined: a missing or unplayable file
// just gives no music (and no notification). The command that opens the file
// is built in a 256-byte buffer and is never sent cut short: a cut command
// would lose its alias or open another file.
//
// DEPENDENCIES: platform/mci.h; ovSystem (BasePath, Error, WindowHandle).

#include "sound/sound.h"
#include "sound/texts.h"

#include "platform/mci.h"
#include "system/paths.h"
#include "system/system.h"

#include <cstdio>
#include <cstring>

namespace ovSound {

int MidiOpen = 0;
int MidiRepeat = 1;

namespace {

constexpr const char* kContext = "ovSound::PlayMidi";

void Send(const char* command, HWND callback = nullptr) { mciSendStringA(command, nullptr, 0, callback); }

void Restart()
{
    Send("seek midi to start");
    Send("play midi notify", ovSystem::WindowHandle);
}

}  // namespace

int InitMidi()
{
    MidiOpen = 0;
    MidiRepeat = 1;
    return 1;
}

void PlayMidi(const char* fileName, int repeat)
{
    const char* name = fileName ? fileName : "";
    const char* base = ovSystem::BasePath(0);
    // A quote would end the quoted path early and turn the rest into keywords.
    if (std::strchr(base, '"') || std::strchr(name, '"')) {
        ovSystem::Error(kContext, texts::kMidiBadName, 0);
        return;
    }
    // Named as every engine file is: without a base path (the executable's
    // is too long) nothing is opened, rather than a file of that name in
    // the working directory.
    char path[ov::TEXT_BUFFER];
    if (!ovSystem::detail::JoinBasePath(path, sizeof(path), 0, name)) {
        ovSystem::Error(kContext, texts::kPackNameTooLong, 0);
        return;
    }
    char command[ov::TEXT_BUFFER];
    int n = std::snprintf(command, sizeof(command), "open \"%s\" type sequencer alias midi", path);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof(command)) {
        ovSystem::Error(kContext, texts::kPackNameTooLong, 0);
        return;
    }
    if (MidiOpen == 1) StopMidi();
    Send(command);
    Restart();
    MidiOpen = 1;
    MidiRepeat = repeat;
}

void MidiNotify()
{
    if (MidiRepeat == 1) Restart();
    else StopMidi();
}

void StopMidi()
{
    if (MidiOpen != 1) return;
    CloseMidi();
}

void CloseMidi()
{
    Send("stop midi");
    Send("close midi");
    MidiOpen = 0;
}

void CancelMidiRepeat() { MidiRepeat = 0; }

}  // namespace ovSound
