// tests/fuzz/fuzz_small_files.cpp - any bytes as a one-integer file
// (ovSystem::LoadInt) and as the save-directory file (ovSystem::ReadSaveDirectory,
// then a one-integer file read through the directory it named).
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ovfuzz::KeepArtifactsInBuild(argc, argv);
    ovfuzz::StartPlatform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ovfuzz::WriteInput("F.TXT", data, size);
    volatile int value = ovSystem::LoadInt("F.TXT");
    (void)value;
    if (ovSystem::ReadSaveDirectory("F.TXT")) {
        value = ovSystem::LoadInt("F.TXT");
        (void)ovSystem::BasePath(1);
    }
    ovfuzz::EndInput();
    return 0;
}
