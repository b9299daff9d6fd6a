// tests/fuzz/fuzz_midi.cpp - any bytes as a MIDI file: the sequencer's file
// reader on the bytes in memory, then ovSound::PlayMidi of the same bytes as
// a file, played on the virtual clock for a few seconds and stopped.
#include "fuzz_support.h"

#include "platform/core/midi_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = (ovfuzz::StartSound(), ovSound::InitMidi(), true);
    (void)started;
    ovPlatform::detail::MidiSong song;
    (void)ovPlatform::detail::ParseMidiFile(data, size, &song);
    ovfuzz::WriteInput("F.MID", data, size);
    ovSound::PlayMidi("F.MID", 0);
    for (int step = 0; step < 4; ++step) ovPlatform::headless::RenderAudio(500);
    ovSound::StopMidi();
    ovfuzz::EndInput();
    return 0;
}
