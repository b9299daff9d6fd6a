// tests/fuzz/fuzz_graphics_pack.cpp - any bytes as a graphics pack, through
// ovDraw::LoadPack and ovDraw::SwapPack of the names the seed packs hold, then
// (for some inputs) the reload of pack objects after every surface was lost.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ovfuzz::KeepArtifactsInBuild(argc, argv);
    ovfuzz::StartDisplay();
    ovDraw::SetPack("F.PAK");
    return 0;
}

// Every slot this input claimed is given back, surface or not: a failed load
// or swap leaves its slot claimed under its name without a surface (as an
// application would see it), and a long run must not fill the table.
static void ReleaseWhatTheInputMade(const bool (&claimedBefore)[ov::MAX_OBJECTS])
{
    for (int i = 0; i < ov::MAX_OBJECTS; ++i) {
        if (claimedBefore[i] || !ovDraw::Objects[i].name[0]) continue;
        ovDraw::ReleaseObject(i);
        ovDraw::detail::ClearSlot(ovDraw::Objects[i]);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bool claimedBefore[ov::MAX_OBJECTS];
    for (int i = 0; i < ov::MAX_OBJECTS; ++i) claimedBefore[i] = ovDraw::Objects[i].name[0] != '\0';
    ovfuzz::WriteInput("F.PAK", data, size);
    int a = ovDraw::LoadPack("A.BMP", 0);
    int b = ovDraw::LoadPack("b.bmp", 0);
    if (a > 0) {
        ovDraw::Put(0, 0, a, 0, 0, ovDraw::Objects[a].width, ovDraw::Objects[a].height);
        ovDraw::SwapPack("C.BMP", a, 0);
    }
    // Losing every surface restores the display's own surfaces too, which
    // costs far more than the pack's reading: one input in eight does it.
    if (size && (data[size - 1] & 7) == 0) {
        ovPlatform::headless::LoseAllSurfaces();
        ovDraw::RestoreAll();
    }
    ReleaseWhatTheInputMade(claimedBefore);
    ovfuzz::EndInput();
    return 0;
}
