// draw/image_alpha.cpp - transparency read from an image file (PNG) turned
// into the object's colour key.
//
// A loaded PNG marks each pixel less than half opaque (platform/gdi.h,
// BitmapTransparency). Those pixels take the key's surface value, so they
// are transparent wherever the key is read: ovDraw::Put and the other keyed
// blits, and the software effects, which on 16-bit surfaces skip the value
// 0 (so there the key is always black, 0). An opaque pixel whose colour
// lands on the key is moved to the nearest other value (the lowest bit of
// blue flipped), so it stays visible, as the pack converter keeps near-black
// opaque. An image that cannot say transparent (no alpha channel, no tRNS)
// keeps the default key and its corner mode, as a BMP does.
//
// LIMITATIONS: 8-bit (palettised) surfaces get no transparency: the file's
// colours cannot be matched there, and the default key applies.
// DEPENDENCIES: platform/ddraw.h; draw/objects.cpp (FindSurfaceValue).

#include "draw/draw.h"
#include "draw/objects.h"

#include <algorithm>
#include <cstring>

namespace ovDraw::detail {

HRESULT ApplyTransparency(ObjectSlot& slot, const std::uint8_t* transparent)
{
    IDirectDrawSurface* surface = slot.surface;
    if (!surface) return DDERR_INVALIDOBJECT;
    DDPIXELFORMAT format{};
    format.dwSize = sizeof(format);
    if (FAILED(surface->GetPixelFormat(&format)) || !(format.dwFlags & DDPF_RGB) || format.dwRGBBitCount < 15)
        return ApplyDefaultKey(slot);
    const int bytes = static_cast<int>((format.dwRGBBitCount + 7) / 8);
    // The key: black on 16-bit surfaces (what the effects skip), else the default key colour.
    const COLORREF keyColour = bytes == 2 ? 0 : DefaultKeyColor;
    DWORD key = 0;
    if (bytes != 2 && !FindSurfaceValue(surface, keyColour, &key)) return DDERR_GENERIC;
    const DWORD lowestBlue = format.dwBBitMask ? (format.dwBBitMask & (~format.dwBBitMask + 1)) : 1u;
    const DWORD nudged = key ^ lowestBlue;

    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    HRESULT hr;
    do {
        hr = surface->Lock(nullptr, &desc, 0, nullptr);
    } while (hr == DDERR_WASSTILLDRAWING);
    if (FAILED(hr)) return hr;
    const int width = std::min<int>(slot.width, static_cast<int>(desc.dwWidth));
    const int height = std::min<int>(slot.height, static_cast<int>(desc.dwHeight));
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<std::uint8_t*>(desc.lpSurface) + static_cast<std::ptrdiff_t>(y) * desc.lPitch;
        const std::uint8_t* marks = transparent + static_cast<std::size_t>(y) * slot.width;
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * bytes;
            DWORD value = 0;
            std::memcpy(&value, p, static_cast<std::size_t>(bytes));
            if (marks[x]) value = key;
            else if (value == key) value = nudged;
            else continue;
            std::memcpy(p, &value, static_cast<std::size_t>(bytes));  // little-endian: the low bytes
        }
    }
    surface->Unlock(nullptr);

    slot.colorKey = static_cast<std::int32_t>(keyColour);
    DDCOLORKEY colourKey{};
    colourKey.dwColorSpaceLowValue = key;
    colourKey.dwColorSpaceHighValue = key;
    return surface->SetColorKey(DDCKEY_SRCBLT, &colourKey);
}

}  // namespace ovDraw::detail
