// tests/fuzz/fuzz_midi.cpp - any bytes as a MIDI file: the sequencer's file
// reader on the bytes in memory, then ovSound::PlayMidi of the same bytes as
// a file, played on the virtual clock for a few seconds and stopped (without
// a sound font: the synthesiser is not what is fuzzed here).
#include "fuzz_support.h"

#include "platform/core/midi_file.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ovfuzz::KeepArtifactsInBuild(argc, argv);
    ovfuzz::StartSound();
    ovSound::SelectFormat(1, 8, 16);  // a small output: the mix is not what is fuzzed
    // No sound font: the sequencer still reads, times and notifies, and each
    // input costs microseconds instead of a synthesiser's rendering.
    ovPlatform::headless::SetMidiSoundFont("");
    ovSound::InitMidi();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ovPlatform::detail::MidiSong song;
    (void)ovPlatform::detail::ParseMidiFile(data, size, &song);
    ovfuzz::WriteInput("F.MID", data, size);
    ovSound::PlayMidi("F.MID", 0);
    for (int step = 0; step < 4; ++step) ovPlatform::headless::RenderAudio(500);
    ovSound::StopMidi();
    ovfuzz::EndInput();
    return 0;
}
