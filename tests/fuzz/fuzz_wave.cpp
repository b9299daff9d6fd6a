// tests/fuzz/fuzz_wave.cpp - any bytes as a WAVE file, through ovSound::LoadObject
// with copies and an echo, then played for a moment.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ovfuzz::KeepArtifactsInBuild(argc, argv);
    ovfuzz::StartSound();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ovfuzz::WriteInput("F.WAV", data, size);
    int index = ovSound::LoadObject("F.WAV", size && (data[0] & 1) ? -3 : 3);
    if (index >= 0) {
        ovSound::Play(index, -1);
        ovPlatform::headless::RenderAudio(50);
        ovSound::ReleaseObject(index);
    }
    ovfuzz::EndInput();
    return 0;
}
