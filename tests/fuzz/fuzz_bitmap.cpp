// tests/fuzz/fuzz_bitmap.cpp - any bytes as a BMP file, through ovDraw::LoadObject
// with the default key and with the corner key, then drawn once.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ovfuzz::KeepArtifactsInBuild(argc, argv);
    ovfuzz::StartDisplay();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ovfuzz::WriteInput("F.BMP", data, size);
    // The first byte's low bit picks the key mode, as applications may.
    if (size && (data[0] & 1)) ovDraw::SetDefaultCornerKey();
    else ovDraw::SetDefaultKey(0);
    int object = ovDraw::LoadObject("F.BMP", 0);
    if (object > 0) {
        ovDraw::Put(0, 0, object, 0, 0, ovDraw::Objects[object].width, ovDraw::Objects[object].height);
        ovDraw::ReleaseObject(object);
    }
    ovfuzz::EndInput();
    return 0;
}
