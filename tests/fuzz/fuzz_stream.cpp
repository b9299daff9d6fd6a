// tests/fuzz/fuzz_stream.cpp - any bytes as a sound pack, streamed: ovSound::LoadStream
// with a loop offset from the input, played once and looped, refilled frame by
// frame over several seconds of output.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ovfuzz::KeepArtifactsInBuild(argc, argv);
    ovfuzz::StartSound();
    ovSound::SelectFormat(1, 8, 16);
    ovSound::SetPack("F.DAT");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // 8 kHz mono output: the refills are what is fuzzed, not the mixer, and
    // a small output keeps each input's eight seconds cheap.
    ovfuzz::WriteInput("F.DAT", data, size);
    // The loop offset: the last four bytes, as a signed number (packs end in
    // sample data, so this costs the fuzzer nothing).
    int loopOffset = 0;
    if (size >= 4) {
        loopOffset = static_cast<int>(static_cast<std::uint32_t>(data[size - 4]) | (static_cast<std::uint32_t>(data[size - 3]) << 8) |
                                      (static_cast<std::uint32_t>(data[size - 2]) << 16) |
                                      (static_cast<std::uint32_t>(data[size - 1]) << 24));
    }
    int index = ovSound::LoadStream("A.WAV", loopOffset);
    if (index >= 0) {
        if (loopOffset & 1) ovSound::PlayLoop(index, 0);
        else ovSound::Play(index, 0);
        for (int frame = 0; frame < 10 * 8; ++frame) {  // 8 seconds, a refill pass every 100 ms
            ovPlatform::headless::RenderAudio(100);
            if (ovSound::Streaming() == 0) break;
        }
        ovSound::ReleaseObject(index);
    }
    ovfuzz::EndInput();
    return 0;
}
