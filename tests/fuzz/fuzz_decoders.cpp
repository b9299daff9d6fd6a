// tests/fuzz/fuzz_decoders.cpp - the platform's own decoders without the
// engine around them: the BMP decoder on the bytes in memory, and the RIFF
// reader's WAVE loader on the same bytes as a file.
#include "fuzz_support.h"

#include "platform/core/gdi_internal.h"
#include "platform/audio_driver.h"
#include "platform/gdi.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ovfuzz::KeepArtifactsInBuild(argc, argv);
    ovfuzz::StartPlatform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (PlatformGdiObject* bitmap = ovPlatform::detail::DecodeBmp(data, size)) {
        DeleteObject(bitmap);
    }
    ovfuzz::WriteInput("F.WAV", data, size);
    WAVEFORMATEX format{};
    std::vector<std::uint8_t> samples;
    (void)ovPlatform::detail::LoadWaveFile((std::string(ovfuzz::Folder()) + "/F.WAV").c_str(), &format, &samples);
    ovfuzz::EndInput();
    return 0;
}
