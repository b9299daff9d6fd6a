// tests/fuzz/fuzz_text_layout.cpp - any bytes as Shift-JIS text through the
// engine's own layout: FlowText with shadow and thickening, SmoothText, and a
// reveal. The first two bytes choose the flags and the right edge, so odd
// boxes and line spacings are tried as well as odd texts.
#include "fuzz_support.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ovfuzz::KeepArtifactsInBuild(argc, argv);
    ovfuzz::StartDisplay();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const int flags = (data[0] & 0x7F) | ((data[0] & 0x80) ? ovDraw::TEXT_SHADOW | ovDraw::TEXT_WIDEN : 0) |
                      ((data[1] & 0x80) ? ovDraw::TEXT_HEIGHTEN : 0);
    const int right = 1 + (data[1] & 0x7F) * 2;  // 1..255: narrower and wider than the display
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);  // up to the first NUL, as C text
    ovDraw::BeginText(ovDraw::FACE_GOTHIC, 12, 0, 0, 0, 0);
    ovDraw::FlowText(3, 2, right, 360, text.c_str(), flags);
    ovDraw::EndText();
    ovDraw::BeginBufferText(ovDraw::FACE_GOTHIC, 8 + (data[0] & 0x1F));
    ovDraw::SmoothText(0, 0, right, 360, text.c_str(), flags & ~ovDraw::TEXT_SPACING_MASK);
    ovDraw::EndBufferText();
    ovSystem::FrameDelta = 0.05f;
    for (int frame = 0; frame < 3; ++frame) ovDraw::RevealText(0.01f);
    ovfuzz::EndInput();
    return 0;
}
