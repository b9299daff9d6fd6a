// draw/screen.cpp - display start-up and release: the device, the primary
// surface, the back buffer, the clipper, the four internal objects, the pixel
// format of the back buffer and the lookup tables of the 16-bit effects.
//
// ovDraw::Screen runs once per process. Every failing step shows an error box
// and returns 0 at once; what was made before stays, and ReleaseScreen
// releases it at quit.
//
// LIMITATIONS: a palettised back buffer (zero masks) leaves every shift and
// max at 0 instead of looping. The tables other than SineTable are built only
// on a 16-bit desktop.
// DEPENDENCIES: platform/ddraw.h, platform/gdi.h; ovSystem (Error, Random,
// Reset); ovSound (Open, InitMidi); ovInput (client origin, cursor
// confinement, joystick start-up); the object table (draw/objects.cpp).

#include "draw/draw.h"
#include "draw/text/text.h"
#include "sound/sound.h"
#include "draw/draw_internal.h"
#include "draw/objects.h"
#include "draw/texts.h"
#include "input/input.h"
#include "system/sjis_text.h"
#include "system/system.h"

#include "platform/window.h"

#include <cmath>
#include <cstring>

namespace ovDraw {

// Null until Screen picks a device, either the enumerated accelerated one or the default.
// ReleaseScreen sets it back to null, and DeviceExists and ShowDesktopSurface test it.
IDirectDraw* DirectDraw = nullptr;
IDirectDrawSurface* PrimarySurface = nullptr;
IDirectDrawSurface* BackBuffer = nullptr;
IDirectDrawClipper* Clipper = nullptr;
// Set to 1 only when EnumerateDevice keeps a device with hardware 3D and textures. It decides
// whether StretchCapable is read from the hardware caps or the emulation caps.
int AcceleratedDevice = 0;
int StretchCapable = 0;
// The source rectangle Flip copies from, set to the whole display size in step 18.
RECT BackBufferRect{};
int ScrollerPicture = 0;
int ScrollerTile = 0;
// Depths tried in turn when full-screen SetDisplayMode refuses DisplayDepth. A 0 ends the chain;
// SetDepth sets both.
int FallbackDepth1 = 0;
int FallbackDepth2 = 0;

// Filled from the back buffer's masks by AnalysePixelFormat; UnpackPixel and the blend tables read
// its 5-bit shifts.
PixelFormatInfo PixelFormat{};
// Sine of each whole degree from 0 to 449, scaled by 360 and truncated toward zero; for example
// degree 90 holds 360.
std::int32_t SineTable[450];
// Indexed by a 16-bit pixel value; each entry holds that pixel's red, green and blue as 5-bit
// values.
std::uint8_t PixelRgbTable[65536][3];
std::uint16_t CrossFadeTable[3][32][32][32];
std::uint16_t FadeAddTable[3][32][32][32];
std::uint16_t SubtractTable[3][32][32];
std::uint16_t GreyTable[94];
std::uint8_t NoiseTable[10000];

namespace {

constexpr const char* kContext = "ovDraw::Screen";

// Shows the error box under the Screen context; its result is what Screen returns for the failed
// step.
int Fail(const char* message, HRESULT hr) { return ovSystem::Error(kContext, message, hr); }

// Lowest set bit and the mask shifted down; zero masks give zero.
void AnalyseMask(std::uint32_t mask, std::uint16_t* shift, std::uint32_t* max)
{
    // For a 565 red mask 0xF800 the loop gives shift 11 and max 31, and for green 0x07E0 it gives
    // shift 5 and max 63. A zero mask skips the loop, which would otherwise never end.
    std::uint16_t s = 0;
    if (mask != 0) {
        while ((mask & 1u) == 0) {
            mask >>= 1;
            ++s;
        }
    }
    *shift = s;
    *max = mask;
}

void AnalysePixelFormat(const DDPIXELFORMAT& format)
{
    PixelFormatInfo& p = PixelFormat;
    AnalyseMask(format.dwRBitMask, &p.redShift, &p.redMax);
    AnalyseMask(format.dwGBitMask, &p.greenShift, &p.greenMax);
    AnalyseMask(format.dwBBitMask, &p.blueShift, &p.blueMax);
    // Where a 5-bit value goes so that it fills the top of its field. A 6-bit field (max 63) gets
    // one more, so 565 green moves from shift 5 to 6, while 555 fields keep their shift.
    p.redShift5 = static_cast<std::uint16_t>(p.redShift + (p.redMax == 63 ? 1 : 0));
    p.greenShift5 = static_cast<std::uint16_t>(p.greenShift + (p.greenMax == 63 ? 1 : 0));
    p.blueShift5 = static_cast<std::uint16_t>(p.blueShift + (p.blueMax == 63 ? 1 : 0));
    // Each field without its top bit: for 565 this is 0x7800 | 0x03E0 | 0x000F = 0x7BEF.
    p.halfMask = ((p.redMax >> 1) << p.redShift) | ((p.greenMax >> 1) << p.greenShift) |
                 ((p.blueMax >> 1) << p.blueShift);
    // Every field full: 0xFFFF for 565.
    p.whiteMask = (p.redMax << p.redShift) | (p.greenMax << p.greenShift) | (p.blueMax << p.blueShift);
    p.redMask = format.dwRBitMask;
    p.greenMask = format.dwGBitMask;
    p.blueMask = format.dwBBitMask;
}

void BuildSineTable()
{
    const double radiansPerDegree = 3.14159265358979323846 / 180.0;
    for (int d = 0; d < 450; ++d) SineTable[d] = static_cast<std::int32_t>(360.0 * std::sin(d * radiansPerDegree));
}

void BuildPixelRgbTable()
{
    // Triples no pixel value reaches stay zero, also when an earlier display
    // of another layout filled them.
    std::memset(PixelRgbTable, 0, sizeof(PixelRgbTable));
    const PixelFormatInfo& p = PixelFormat;
    // A 6-bit field has 64 levels; each level is halved into a 5-bit value so every stored
    // component stays in 0..31.
    const std::uint32_t redCount = p.redMax == 63 ? 64 : 32;
    const std::uint32_t greenCount = p.greenMax == 63 ? 64 : 32;
    const std::uint32_t blueCount = p.blueMax == 63 ? 64 : 32;
    for (std::uint32_t r = 0; r < redCount; ++r)
        for (std::uint32_t g = 0; g < greenCount; ++g)
            for (std::uint32_t b = 0; b < blueCount; ++b) {
                // For 565 with r=31, g=63, b=31 the index is 0xF800 + 0x07E0 + 31 = 0xFFFF, which
                // stores 31, 31, 31. The mask keeps any index inside the 65536 rows.
                const std::uint32_t index = ((r << p.redShift) + (g << p.greenShift) + b) & 0xFFFF;
                PixelRgbTable[index][0] = static_cast<std::uint8_t>(redCount == 64 ? r >> 1 : r);
                PixelRgbTable[index][1] = static_cast<std::uint8_t>(greenCount == 64 ? g >> 1 : g);
                PixelRgbTable[index][2] = static_cast<std::uint8_t>(blueCount == 64 ? b >> 1 : b);
            }
}

void BuildBlendTables()
{
    const std::uint16_t shift5[3] = {PixelFormat.redShift5, PixelFormat.greenShift5, PixelFormat.blueShift5};
    for (int ch = 0; ch < 3; ++ch)
        for (int level = 0; level < 32; ++level)
            for (int a = 0; a < 32; ++a)
                for (int b = 0; b < 32; ++b) {
                    // Level darkens a by level and b by 31 minus level, and the two are added. At
                    // level 10 with a=20 and b=25 this gives 10 + 4 = 14. The sum never passes 31,
                    // since (31 − level) + level = 31.
                    const int fadedA = a - level > 0 ? a - level : 0;
                    const int fadedB = b - (31 - level) > 0 ? b - (31 - level) : 0;
                    CrossFadeTable[ch][level][a][b] = static_cast<std::uint16_t>((fadedA + fadedB) << shift5[ch]);
                }
    for (int ch = 0; ch < 3; ++ch)
        for (int level = 0; level < 32; ++level)
            for (int a = 0; a < 32; ++a)
                for (int b = 0; b < 32; ++b) {
                    // a darkened by level, plus b, held at 31; for example level 5, a=20, b=20
                    // gives 15 + 20 = 35, stored as 31.
                    const int faded = a - level > 0 ? a - level : 0;
                    const int sum = faded + b < 31 ? faded + b : 31;
                    FadeAddTable[ch][level][a][b] = static_cast<std::uint16_t>(sum << shift5[ch]);
                }
    for (int ch = 0; ch < 3; ++ch)
        for (int a = 0; a < 32; ++a)
            for (int b = 0; b < 32; ++b)
                SubtractTable[ch][a][b] = static_cast<std::uint16_t>((a - b > 0 ? a - b : 0) << shift5[ch]);
    // Each index divided by three, so 0..93 map to 0..31; for example 93 gives 31 and 5 gives 1.
    for (int s = 0; s < 94; ++s) GreyTable[s] = static_cast<std::uint16_t>(s / 3);
    // Each entry is 0, 1 or 2.
    for (int i = 0; i < 10000; ++i) NoiseTable[i] = static_cast<std::uint8_t>(ovSystem::Random() % 3);
}

// An off-screen plain surface of the display's size.
HRESULT CreatePlainSurface(DWORD caps, IDirectDrawSurface** surface)
{
    // Uses DisplayWidth and DisplayHeight, so it is called only after Screen has set them in step
    // 1.
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = static_cast<DWORD>(DisplayWidth);
    desc.dwHeight = static_cast<DWORD>(DisplayHeight);
    desc.ddsCaps.dwCaps = caps | DDSCAPS_OFFSCREENPLAIN;
    return DirectDraw->CreateSurface(&desc, surface, nullptr);
}

}  // namespace

// Only stores the values. Screen reads the depths in full screen, while a windowed Screen replaces
// DisplayDepth with the desktop's depth.
void SetDepth(int depth, int fallback1, int fallback2)
{
    DisplayDepth = depth;
    FallbackDepth1 = fallback1;
    FallbackDepth2 = fallback2;
}

void SetClip(int left, int top, int right, int bottom) { Clip = RECT{left, top, right, bottom}; }

// Bits per pixel of the window's device context. Convert refuses to run at 16 or below, and Screen
// builds its effect tables only at exactly 16.
int DesktopDepth()
{
    HDC dc = ::GetDC(ovSystem::WindowHandle);
    const int bits = GetDeviceCaps(dc, BITSPIXEL);
    ::ReleaseDC(ovSystem::WindowHandle, dc);
    return bits;
}

int Screen(int width, int height, int mode)
{
    ovSystem::detail::RequirePlatform(kContext);
    // Cleared first, so a Screen that fails part way leaves the 16-bit effects off.
    detail::EffectTablesReady = false;
    // 1. Size.
    if (width == -1) {
        width = DefaultWidth;
        height = DefaultHeight;
    }
    DisplayWidth = width;
    DisplayHeight = height;
    // 2. Clip rectangle.
    SetClip(0, 0, width, height);
    // 3, 4. Device: the first enumerated device with 3D and textures, else the default.
    DirectDrawEnumerateA(detail::EnumerateDevice, &DirectDraw);
    // The enumeration leaves this null unless a device with hardware 3D and textures was kept;
    // otherwise the default device is created.
    if (!DirectDraw) {
        HRESULT hr = DirectDrawCreate(nullptr, &DirectDraw, nullptr);
        if (FAILED(hr)) {
            DirectDraw = nullptr;
            return Fail(texts::kNoDirectDraw, hr);
        }
    }
    // 5. Placement of the primary surface and the back buffer.
    DWORD placement = (mode == 1 || mode == 3) ? 0 : DDSCAPS_SYSTEMMEMORY;
    // 6. Cooperative level.
    HRESULT hr = DirectDraw->SetCooperativeLevel(
        ovSystem::WindowHandle, FullScreen ? (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT) : DDSCL_NORMAL);
    if (FAILED(hr)) return Fail(texts::kNoCooperativeLevel, hr);
    // 7. Colour depth.
    if (FullScreen) {
        hr = DirectDraw->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height),
                                        static_cast<DWORD>(DisplayDepth));
        // Each fallback is tried only when the step before it failed and that fallback is
        // non-zero. DisplayDepth is left at the last depth tried.
        if (FAILED(hr) && FallbackDepth1 != 0) {
            DisplayDepth = FallbackDepth1;
            hr = DirectDraw->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height),
                                            static_cast<DWORD>(DisplayDepth));
            if (FAILED(hr) && FallbackDepth2 != 0) {
                DisplayDepth = FallbackDepth2;
                hr = DirectDraw->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height),
                                                static_cast<DWORD>(DisplayDepth));
            }
        }
        if (FAILED(hr)) return Fail(texts::kNoDisplayMode, hr);
    } else {
        DisplayDepth = DesktopDepth();
    }
    // 8. Primary surface.
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = placement | DDSCAPS_PRIMARYSURFACE;
    // On failure the pointer is nulled, so ReleaseScreen never releases a surface that was not
    // made.
    hr = DirectDraw->CreateSurface(&desc, &PrimarySurface, nullptr);
    if (FAILED(hr)) {
        PrimarySurface = nullptr;
        return Fail(texts::kNoPrimary, hr);
    }
    // 9. Back buffer.
    hr = CreatePlainSurface(placement, &BackBuffer);
    if (FAILED(hr)) {
        BackBuffer = nullptr;
        return Fail(texts::kNoBackBuffer, hr);
    }
    // 10. Windowed: the clipper binds the primary surface to the window.
    if (!FullScreen) {
        hr = DirectDraw->CreateClipper(0, &Clipper, nullptr);
        if (FAILED(hr)) {
            Clipper = nullptr;
            return Fail(texts::kNoClipper, hr);
        }
        // A failure here or below leaves Clipper made; ReleaseScreen releases it at quit.
        hr = Clipper->SetHWnd(0, ovSystem::WindowHandle);
        if (FAILED(hr)) return Fail(texts::kNoClipperWindow, hr);
        hr = PrimarySurface->SetClipper(Clipper);
        if (FAILED(hr)) return Fail(texts::kNoPrimaryClip, hr);
    }
    // 11. Mode 3 keeps Buffer and Screen in system memory.
    if (mode == 3) placement = DDSCAPS_SYSTEMMEMORY;
    // 12. Internal objects 0..3.
    struct Internal {
        const char* name;
        const char* failure;
        bool systemMemory;
    };
    const Internal internal[4] = {
        {texts::kInternalName1, texts::kNoBufferObject, false},
        {texts::kInternalName2, texts::kNoScreenObject, false},
        {texts::kInternalName3, texts::kNoFontObject, true},
        {texts::kInternalName4, texts::kNoFontBufferObject, true},
    };
    // Objects 0 and 1 follow placement, which mode 3 has switched to system memory. Objects 2 and
    // 3 are always in system memory. Each object gets a black key and the display size.
    for (int i = 0; i < 4; ++i) {
        ObjectSlot& slot = Objects[i];
        hr = CreatePlainSurface(internal[i].systemMemory ? DDSCAPS_SYSTEMMEMORY : placement, &slot.surface);
        if (FAILED(hr)) {
            slot.surface = nullptr;
            return Fail(internal[i].failure, hr);
        }
        detail::SetSurfaceKey(slot.surface, RGB(0, 0, 0));
        ov::CopyText(slot.name, sizeof(slot.name), internal[i].name);
        slot.fromPack = 0;
        slot.placement = 2;
        slot.colorKey = 0;
        slot.width = static_cast<std::uint16_t>(width);
        slot.height = static_cast<std::uint16_t>(height);
    }
    // 13. Stretch capability.
    DDCAPS hardware{};
    DDCAPS emulation{};
    hardware.dwSize = emulation.dwSize = sizeof(DDCAPS);
    DirectDraw->GetCaps(&hardware, &emulation);
    // The accelerated device is judged by its hardware caps and the default device by its
    // emulation caps.
    StretchCapable = (AcceleratedDevice && (hardware.dwCaps & DDCAPS_BLTSTRETCH)) ||
                             (!AcceleratedDevice && (emulation.dwCaps & DDCAPS_BLTSTRETCH))
                         ? 1
                         : 0;
    // 14. Pixel format of the back buffer.
    DDPIXELFORMAT format{};
    format.dwSize = sizeof(format);
    hr = BackBuffer->GetPixelFormat(&format);
    if (FAILED(hr)) return Fail(texts::kNoPixelFormat, hr);
    // This must come before the tables, because BuildPixelRgbTable and BuildBlendTables read the
    // shifts and maxima it sets.
    AnalysePixelFormat(format);
    // 15, 16. Tables.
    BuildSineTable();
    // The effects are marked ready only when the desktop and the back buffer both use 16 bits per
    // pixel.
    if (DesktopDepth() == 16) {
        BuildPixelRgbTable();
        BuildBlendTables();
        detail::EffectTablesReady = format.dwRGBBitCount == 16;
    }
    // 17. Empty the application's part of the object table.
    for (int i = ov::FIRST_USER_OBJECT; i < ov::MAX_OBJECTS; ++i) detail::ClearSlot(Objects[i]);
    // 18. Scroller, presentation rectangles.
    ScrollerPicture = 0;
    // Zero makes LoadScroller load both objects anew instead of swapping into slots from before.
    ScrollerTile = 0;
    BackBufferRect = RECT{0, 0, width, height};
    // The destination Flip copies to when windowed: the client area's origin plus the display
    // size.
    WindowRect = RECT{ovInput::ClientOriginX, ovInput::ClientOriginY, ovInput::ClientOriginX + width,
                      ovInput::ClientOriginY + height};
    // 19, 20. Sound: a machine without sound still starts.
    ovSound::Open();
    ovSound::detail::EmptyTable();
    // 21. The other modules' start-up.
    ovSound::InitMidi();
    // Runs after the object table is emptied and the sound is opened.
    ovSystem::Reset();
    detail::BuildFontTable();
    ovInput::InitJoystick();
    // Cursor confinement only when the system option asks for it.
    if (ovSystem::CursorClipOption) ovInput::ConfineCursorToWindow();
    return 1;
}

void ReleaseScreen()
{
    detail::EffectTablesReady = false;
    if (DirectDraw) {
        // Every slot with a surface is released and cleared, the four internal objects included.
        for (ObjectSlot& slot : Objects) {
            if (!slot.surface) continue;
            slot.surface->Release();
            detail::ClearSlot(slot);
        }
        // A clipper exists only for a windowed display.
        if (!FullScreen && Clipper) {
            Clipper->Release();
            Clipper = nullptr;
        }
        if (PrimarySurface) {
            PrimarySurface->Release();
            PrimarySurface = nullptr;
        }
        if (BackBuffer) {
            BackBuffer->Release();
            BackBuffer = nullptr;
        }
        // In full screen the display mode and the normal cooperative level are restored before the
        // device is released.
        if (FullScreen) {
            DirectDraw->RestoreDisplayMode();
            DirectDraw->SetCooperativeLevel(ovSystem::WindowHandle, DDSCL_NORMAL);
        }
        DirectDraw->Release();
        DirectDraw = nullptr;
    }
    // Runs whether or not a device was made.
    if (FullScreen) CloseWindow(ovSystem::WindowHandle);
}

}  // namespace ovDraw

namespace ovDraw::detail {

// DirectDrawEnumerateA callback; context is the address of the DirectDraw pointer that Screen
// fills.
BOOL EnumerateDevice(GUID* guid, char*, char*, void* context)
{
    auto** device = static_cast<IDirectDraw**>(context);
    // Reset on each call, so it is 1 only when this call keeps its candidate.
    AcceleratedDevice = 0;
    IDirectDraw* candidate = nullptr;
    if (FAILED(DirectDrawCreate(guid, &candidate, nullptr)) || !candidate) return DDENUMRET_OK;
    DDCAPS hardware{};
    DDCAPS emulation{};
    hardware.dwSize = emulation.dwSize = sizeof(DDCAPS);
    candidate->GetCaps(&hardware, &emulation);
    if ((hardware.dwCaps & DDCAPS_3D) && (hardware.ddsCaps.dwCaps & DDSCAPS_TEXTURE)) {
        *device = candidate;
        AcceleratedDevice = 1;
        // Stopping the enumeration keeps the first device that qualifies.
        return DDENUMRET_CANCEL;
    }
    *device = nullptr;
    candidate->Release();
    return DDENUMRET_OK;
}

bool DeviceExists() { return DirectDraw != nullptr; }

void ShowDesktopSurface()
{
    // Does nothing before Screen has made a device or after ReleaseScreen.
    if (DirectDraw) DirectDraw->FlipToGDISurface();
}

}  // namespace ovDraw::detail
