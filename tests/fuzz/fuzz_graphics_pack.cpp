// tests/fuzz/fuzz_graphics_pack.cpp - any bytes as a graphics pack, through
// ovDraw::LoadPack and ovDraw::SwapPack of the names the seed packs hold, then
// (for some inputs) the reload of pack objects after every surface was lost.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ovfuzz::StartDisplay();
    ovDraw::SetPack("F.PAK");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ovfuzz::WriteInput("F.PAK", data, size);
    int a = ovDraw::LoadPack("A.BMP", 0);
    int b = ovDraw::LoadPack("b.bmp", 0);
    if (a > 0) {
        ovDraw::Put(0, 0, a, 0, 0, ovDraw::Objects[a].width, ovDraw::Objects[a].height);
        if (ovDraw::SwapPack("C.BMP", a, 0) == 0) a = 0;
    }
    // Losing every surface restores the display's own surfaces too, which
    // costs far more than the pack's reading: one input in eight does it.
    if (size && (data[size - 1] & 7) == 0) {
        ovPlatform::headless::LoseAllSurfaces();
        ovDraw::RestoreAll();
    }
    if (a > 0) ovDraw::ReleaseObject(a);
    if (b > 0) ovDraw::ReleaseObject(b);
    ovfuzz::EndInput();
    return 0;
}
