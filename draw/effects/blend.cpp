// draw/effects/blend.cpp - the blend effects whose result at a pixel depends
// only on the source and destination pixels there: half mix, opacity,
// cross-fade, add, subtract, channel mask, brightness, darkening and grey.
//
// Each call turns its arguments into a kernel's parameters once (levels kept
// in 0..31, the float 1 - opacity, the add level), then runs the blend frame
// with the kernel set chosen for the back buffer's layout.
//
// LIMITATIONS: 16-bit back buffers only (see blend_frame.h); opacities and
// factors outside 0.0..1.0 are not refused, but every channel result is kept
// inside its field.
// DEPENDENCIES: draw/effects/blend_frame.h, draw/effects/blend_kernels.h.

#include "draw/draw.h"
#include "draw/effects/blend_frame.h"
#include "draw/effects/blend_kernels.h"

namespace ovDraw::blend {

namespace {
bool referenceOnly = false;
}

const BlendKernels& BlendKernelsFor(const PixelTerms& t)
{
#ifdef OV_FORCE_REFERENCE
    (void)t;
    return reference::BlendKernelSet;
#else
    if (referenceOnly || t.layout == PixelTerms::Layout::Other) return reference::BlendKernelSet;
    return fast::BlendKernelSet;
#endif
}

void UseReferenceKernels(bool on) { referenceOnly = on; }

}  // namespace ovDraw::blend

namespace ovDraw {

namespace {

using blend::BlendKernels;
using detail::BlendArea;
using detail::ClampLevel;
using detail::PixelTerms;

// Runs the frame and hands the area, the layout and the chosen kernels to body.
template <class Body>
int Blend(int x, int y, int object, int left, int top, int right, int bottom, Body body)
{
    return detail::RunBlend(x, y, object, left, top, right, bottom, [&](const BlendArea& area) {
        const PixelTerms terms = PixelTerms::Current();
        body(area, terms, blend::BlendKernelsFor(terms));
    });
}

int Alpha3(int x, int y, float red, float green, float blue, int object, int left, int top, int right, int bottom)
{
    const float opacity[3] = {red, green, blue};
    const float inverse[3] = {1.0f - red, 1.0f - green, 1.0f - blue};
    return Blend(x, y, object, left, top, right, bottom,
                 [&](const BlendArea& a, const PixelTerms& t, const BlendKernels& k) { k.alpha(a, t, opacity, inverse); });
}

int Fade3(int x, int y, int red, int green, int blue, int object, int left, int top, int right, int bottom)
{
    const int level[3] = {ClampLevel(red), ClampLevel(green), ClampLevel(blue)};
    return Blend(x, y, object, left, top, right, bottom,
                 [&](const BlendArea& a, const PixelTerms& t, const BlendKernels& k) { k.fade(a, t, level); });
}

int Bright3(int x, int y, float red, float green, float blue, int object, int left, int top, int right, int bottom)
{
    const float factor[3] = {red, green, blue};
    return Blend(x, y, object, left, top, right, bottom,
                 [&](const BlendArea& a, const PixelTerms& t, const BlendKernels& k) { k.bright(a, t, factor); });
}

int Dark3(int x, int y, int red, int green, int blue, int object, int left, int top, int right, int bottom)
{
    const int level[3] = {ClampLevel(red), ClampLevel(green), ClampLevel(blue)};
    return Blend(x, y, object, left, top, right, bottom,
                 [&](const BlendArea& a, const PixelTerms& t, const BlendKernels& k) { k.dark(a, t, level); });
}

int AddDropping(int x, int y, int drop, int object, int left, int top, int right, int bottom)
{
    return Blend(x, y, object, left, top, right, bottom,
                 [&](const BlendArea& a, const PixelTerms& t, const BlendKernels& k) { k.add(a, t, drop); });
}

}  // namespace

int PutHalf(int x, int y, int object, int left, int top, int right, int bottom)
{
    return Blend(x, y, object, left, top, right, bottom,
                 [](const BlendArea& a, const PixelTerms& t, const BlendKernels& k) { k.half(a, t); });
}

int PutAlpha(int x, int y, float opacity, int object, int left, int top, int right, int bottom)
{
    return Alpha3(x, y, opacity, opacity, opacity, object, left, top, right, bottom);
}

int PutAlphaRgb(int x, int y, float opacityRed, float opacityGreen, float opacityBlue, int object, int left, int top,
                int right, int bottom)
{
    return Alpha3(x, y, opacityRed, opacityGreen, opacityBlue, object, left, top, right, bottom);
}

int PutFade(int x, int y, int level, int object, int left, int top, int right, int bottom)
{
    return Fade3(x, y, level, level, level, object, left, top, right, bottom);
}

int PutFadeRgb(int x, int y, int levelRed, int levelGreen, int levelBlue, int object, int left, int top, int right,
               int bottom)
{
    return Fade3(x, y, levelRed, levelGreen, levelBlue, object, left, top, right, bottom);
}

int PutAdd(int x, int y, int object, int left, int top, int right, int bottom)
{
    return AddDropping(x, y, 0, object, left, top, right, bottom);
}

int PutAddLevel(int x, int y, float opacity, int object, int left, int top, int right, int bottom)
{
    // How much each source component loses before the add: 31 - opacity * 31
    // (both 32-bit floats) in double precision, truncated, kept in 0..31.
    const double drop = 31.0 - static_cast<double>(opacity) * static_cast<double>(31.0f);
    return AddDropping(x, y, static_cast<int>(detail::TruncateChannel(drop, 31)), object, left, top, right, bottom);
}

int PutSubtract(int x, int y, int object, int left, int top, int right, int bottom)
{
    return Blend(x, y, object, left, top, right, bottom,
                 [](const BlendArea& a, const PixelTerms& t, const BlendKernels& k) { k.subtract(a, t); });
}

int PutMask(int x, int y, int keepRed, int keepGreen, int keepBlue, int object, int left, int top, int right,
            int bottom)
{
    return Blend(x, y, object, left, top, right, bottom,
                 [&](const BlendArea& a, const PixelTerms& t, const BlendKernels& k) {
                     const std::uint32_t keep = (keepRed != 0 ? t.mask[0] : 0) | (keepGreen != 0 ? t.mask[1] : 0) |
                                                (keepBlue != 0 ? t.mask[2] : 0);
                     k.mask(a, t, static_cast<std::uint16_t>(keep));
                 });
}

int PutBright(int x, int y, float factor, int object, int left, int top, int right, int bottom)
{
    return Bright3(x, y, factor, factor, factor, object, left, top, right, bottom);
}

int PutBrightRgb(int x, int y, float factorRed, float factorGreen, float factorBlue, int object, int left, int top,
                 int right, int bottom)
{
    return Bright3(x, y, factorRed, factorGreen, factorBlue, object, left, top, right, bottom);
}

int PutDark(int x, int y, int level, int object, int left, int top, int right, int bottom)
{
    return Dark3(x, y, level, level, level, object, left, top, right, bottom);
}

int PutDarkRgb(int x, int y, int levelRed, int levelGreen, int levelBlue, int object, int left, int top, int right,
               int bottom)
{
    return Dark3(x, y, levelRed, levelGreen, levelBlue, object, left, top, right, bottom);
}

int PutGrey(int x, int y, int object, int left, int top, int right, int bottom)
{
    return Blend(x, y, object, left, top, right, bottom,
                 [](const BlendArea& a, const PixelTerms& t, const BlendKernels& k) { k.grey(a, t); });
}

}  // namespace ovDraw
