// draw/effects/blend_reference.cpp - the plain per-pixel blend kernels: each
// walks the area pixel by pixel and applies its rule exactly as written,
// through the pixel terms and the lookup tables. They are what the fast
// kernels are tested against, and what every call uses when the build sets
// OV_FORCE_REFERENCE or the layout is neither 5-6-5 nor 5-5-5.
//
// DEPENDENCIES: draw/effects/blend_kernels.h, the lookup tables (draw/objects.h).

#include "draw/effects/blend_kernels.h"

namespace ovDraw::reference {

namespace {

using blend::BlendArea;
using detail::Component5;
using detail::IsTransparent;
using detail::PixelTerms;
using detail::TruncateChannel;

// Calls rule(s, d) for every opaque source pixel and stores its result.
template <class Rule>
void Walk(const BlendArea& a, Rule rule)
{
    std::uint16_t* dstRow = a.dst;
    const std::uint16_t* srcRow = a.src;
    for (int row = 0; row < a.height; ++row) {
        for (int column = 0; column < a.width; ++column) {
            const std::uint16_t s = srcRow[column];
            if (IsTransparent(s)) continue;
            dstRow[column] = rule(s, dstRow[column]);
        }
        dstRow += a.dstPitch;
        srcRow += a.srcPitch;
    }
}

void Half(const BlendArea& a, const PixelTerms& t)
{
    const std::uint16_t h = t.halfMask;
    Walk(a, [h](std::uint16_t s, std::uint16_t d) {
        return static_cast<std::uint16_t>(((s >> 1) & h) + ((d >> 1) & h));
    });
}

void Alpha(const BlendArea& a, const PixelTerms& t, const float opacity[3], const float inverse[3])
{
    Walk(a, [&](std::uint16_t s, std::uint16_t d) {
        std::uint32_t c[3];
        for (int ch = 0; ch < 3; ++ch) {
            const double sum = static_cast<double>(static_cast<float>(t.Channel(s, ch))) * opacity[ch] +
                               static_cast<double>(static_cast<float>(t.Channel(d, ch))) * inverse[ch];
            c[ch] = TruncateChannel(sum, t.max[ch]);
        }
        return t.PackChannels(c[0], c[1], c[2]);
    });
}

void Fade(const BlendArea& a, const PixelTerms&, const int level[3])
{
    Walk(a, [level](std::uint16_t s, std::uint16_t d) {
        std::uint16_t out = 0;
        for (int ch = 0; ch < 3; ++ch) out |= CrossFadeTable[ch][31 - level[ch]][Component5(s, ch)][Component5(d, ch)];
        return out;
    });
}

void Add(const BlendArea& a, const PixelTerms&, int drop)
{
    Walk(a, [drop](std::uint16_t s, std::uint16_t d) {
        std::uint16_t out = 0;
        for (int ch = 0; ch < 3; ++ch) out |= FadeAddTable[ch][drop][Component5(s, ch)][Component5(d, ch)];
        return out;
    });
}

void Subtract(const BlendArea& a, const PixelTerms&)
{
    Walk(a, [](std::uint16_t s, std::uint16_t d) {
        const std::uint32_t k = Component5(s, 0);
        std::uint16_t out = 0;
        for (int ch = 0; ch < 3; ++ch) out |= SubtractTable[ch][Component5(d, ch)][k];
        return out;
    });
}

void Mask(const BlendArea& a, const PixelTerms&, std::uint16_t keep)
{
    Walk(a, [keep](std::uint16_t s, std::uint16_t) { return static_cast<std::uint16_t>(s & keep); });
}

void Bright(const BlendArea& a, const PixelTerms& t, const float factor[3])
{
    Walk(a, [&](std::uint16_t s, std::uint16_t) {
        std::uint32_t c[3];
        for (int ch = 0; ch < 3; ++ch) {
            c[ch] = TruncateChannel(static_cast<double>(t.Channel(s, ch)) * factor[ch], t.max[ch]);
        }
        return t.PackChannels(c[0], c[1], c[2]);
    });
}

void Dark(const BlendArea& a, const PixelTerms&, const int level[3])
{
    Walk(a, [level](std::uint16_t s, std::uint16_t) {
        std::uint16_t out = 0;
        for (int ch = 0; ch < 3; ++ch) out |= SubtractTable[ch][Component5(s, ch)][31 - level[ch]];
        return out;
    });
}

void Grey(const BlendArea& a, const PixelTerms& t)
{
    Walk(a, [&t](std::uint16_t s, std::uint16_t) {
        const std::uint32_t grey = GreyTable[Component5(s, 0) + Component5(s, 1) + Component5(s, 2)];
        return t.Pack5(grey, grey, grey);
    });
}

}  // namespace

const blend::BlendKernels BlendKernelSet{Half, Alpha, Fade, Add, Subtract, Mask, Bright, Dark, Grey};

}  // namespace ovDraw::reference
