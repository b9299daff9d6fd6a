// tests/fuzz/fuzz_sound_pack.cpp - any bytes as a sound pack, through
// ovSound::LoadPack of the names the seed packs hold, each played for a moment.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ovfuzz::KeepArtifactsInBuild(argc, argv);
    ovfuzz::StartSound();
    ovSound::SetPack("F.DAT");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ovfuzz::WriteInput("F.DAT", data, size);
    for (const char* name : {"A.WAV", "b.wav", "C.WAV"}) {
        int index = ovSound::LoadPack(name, 2);
        if (index < 0) continue;
        ovSound::Play(index, -1);
        ovPlatform::headless::RenderAudio(20);
        ovSound::ReleaseObject(index);
    }
    ovfuzz::EndInput();
    return 0;
}
