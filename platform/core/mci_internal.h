// platform/core/mci_internal.h - how the message loop and the backends reach
// the MCI sequencer (platform/core/mci.cpp).
#pragma once

namespace ovPlatform::detail {

// Brings the sequencer up to its clock: a piece whose end has come stops and
// its notification is posted. Called by the message loop after each pump.
void SequencerPoll();
// Milliseconds until the playing piece ends (at least 1), or -1 when nothing
// is due: how long a message wait may sleep.
int SequencerWaitLimit();
// Closes the device and frees the synthesiser (the backend stops).
void SequencerShutdown();
// The sound font the sequencer loads when the backend names none: the first
// of the system's General MIDI fonts that exists, the small TimGM6mb before
// the default-GM choice and FluidR3_GM, or "".
const char* DefaultSoundFont();

}  // namespace ovPlatform::detail
