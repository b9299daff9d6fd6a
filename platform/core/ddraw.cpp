// platform/core/ddraw.cpp - the display device: devices, surfaces in memory,
// the clipper, blits, locks, colour keys, lost surfaces, and presentation of
// the primary surface through the backend's DisplayDriver.
//
// Every surface of a device has the device's current layout (the desktop's,
// or the full-screen mode's). Blits between surfaces of one layout run row
// kernels; blits between layouts convert each pixel through COLORREF.
//
// LIMITATIONS: 8-bit (palettised) layouts are reported but no surface can be
// made at them (CreateSurface fails with DDERR_INVALIDPIXELFORMAT). Lock
// gives one lock at a time. Scaling is nearest-pixel.
// DEPENDENCIES: the backend's DisplayDriver (platform/display_driver.h), the
// GDI records (platform/core/gdi_internal.h).

#include "platform/core/ddraw_internal.h"

#include "platform/backend.h"
#include "platform/core/gdi_internal.h"
#include "platform/core/scale_internal.h"
#include "platform/core/window_internal.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace ovPlatform::detail {
namespace {

// Set through SetDeviceReleasedHook; when it is non-null, MemoryDevice::Release calls it with the
// device's index just before the device is deleted.
DeviceReleasedHook deviceReleasedHook = nullptr;

// Gives null when the backend has no display; StepResult and both creation functions handle a null
// driver.
DisplayDriver* CurrentDriver() { return CurrentBackend().display; }

// Two surfaces count as the same layout only when the depth and all three masks match. Blt then
// chooses the row kernels; otherwise it converts each pixel through the scaler.
bool SameLayout(const PixelLayout& a, const PixelLayout& b)
{
    return a.bitsPerPixel == b.bitsPerPixel && a.redMask == b.redMask && a.greenMask == b.greenMask &&
           a.blueMask == b.blueMask;
}

// The struct is zeroed first, so any field not set below reads as 0. An 8-bit layout reports the
// palette flag, and every other depth reports RGB with its masks.
void FillPixelFormat(const PixelLayout& layout, DDPIXELFORMAT* format)
{
    *format = DDPIXELFORMAT{};
    format->dwSize = sizeof(DDPIXELFORMAT);
    format->dwFlags = layout.bitsPerPixel == 8 ? DDPF_PALETTEINDEXED8 : DDPF_RGB;
    format->dwRGBBitCount = static_cast<DWORD>(layout.bitsPerPixel);
    format->dwRBitMask = layout.redMask;
    format->dwGBitMask = layout.greenMask;
    format->dwBBitMask = layout.blueMask;
}

// When the rectangles do not overlap, the far edge is pulled back to the near one, so the result
// is empty but never has a negative size. For example, {0,0,10,10} and {20,0,30,10} give left 20,
// right 20.
RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// A rectangle of zero width or height counts as empty, and so does an inverted one.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

#if defined(OV_FORCE_REFERENCE)
// When this is true, every blit and fill uses the plain per-pixel kernels and skips the
// whole-block shortcuts in Blt.
constexpr bool kReference = true;
#else
constexpr bool kReference = false;
#endif

// CopyRow, KeyedRow and FillRow choose between the reference and fast kernels. kReference is a
// constant, so the choice is fixed when the code is built.
void CopyRow(std::uint8_t* d, const std::uint8_t* s, int n, int bpp)
{
    if (kReference) CopyRowReference(d, s, n, bpp);
    else CopyRowFast(d, s, n, bpp);
}

void KeyedRow(std::uint8_t* d, const std::uint8_t* s, int n, int bpp, std::uint32_t key)
{
    if (kReference) KeyedRowReference(d, s, n, bpp, key);
    else KeyedRowFast(d, s, n, bpp, key);
}

void FillRow(std::uint8_t* d, int n, int bpp, std::uint32_t value)
{
    if (kReference) FillRowReference(d, n, bpp, value);
    else FillRowFast(d, n, bpp, value);
}

// 32 or more bits returns v unchanged, because shifting 1u by 32 is undefined. For example,
// 0x12345678 at 16 bits gives 0x5678.
std::uint32_t LowBits(std::uint32_t v, int bits) { return bits >= 32 ? v : (v & ((1u << bits) - 1u)); }

}  // namespace

// * * * Row kernels * * *

void CopyRowFast(std::uint8_t* dest, const std::uint8_t* src, int pixels, int bytesPerPixel)
{
    // memmove rather than memcpy, because Blt can copy a surface onto an overlapping part of
    // itself.
    std::memmove(dest, src, static_cast<std::size_t>(pixels) * bytesPerPixel);
}

// Same result as memmove one pixel at a time: a destination above the source is walked from the
// end, so source pixels are read before they are overwritten.
void CopyRowReference(std::uint8_t* dest, const std::uint8_t* src, int pixels, int bytesPerPixel)
{
    if (dest > src) {
        for (int i = pixels - 1; i >= 0; --i) WriteRaw(dest, i, bytesPerPixel, ReadRaw(src, i, bytesPerPixel));
    } else {
        for (int i = 0; i < pixels; ++i) WriteRaw(dest, i, bytesPerPixel, ReadRaw(src, i, bytesPerPixel));
    }
}

// The fast kernels are vectorised even where the build's level does not do it.
#if defined(__GNUC__) && !defined(__clang__)
#define OV_VECTORISE __attribute__((optimize("O3")))
#else
#define OV_VECTORISE
#endif

namespace {

#if defined(__x86_64__) || defined(__i386__)
// Checked on every call, unlike the cached processor test, so a test can switch it on and off.
bool plainVectorKernels = false;  // tests set it to run the compiler's loops on an AVX2 processor

// The processor query runs once, on the first call; later calls only read the cached answer and
// the test switch.
bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has && !plainVectorKernels;
}

// 16 pixels a step: all-key blocks store nothing, opaque blocks store the
// source, mixed blocks blend with the destination.
__attribute__((target("avx2"))) void KeyedRow16Avx2(std::uint16_t* d, const std::uint16_t* s, int pixels,
                                                    std::uint16_t key)
{
    // Every 16-bit lane holds the key, so one compare tests 16 pixels at once.
    const __m256i k = _mm256_set1_epi16(static_cast<short>(key));
    int i = 0;
    for (; i + 16 <= pixels; i += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        // Each lane equal to the key becomes all ones. movemask then takes one bit per byte, so
        // bits is 0 when no pixel is the key and -1 when all 16 are.
        const __m256i m = _mm256_cmpeq_epi16(v, k);
        const int bits = _mm256_movemask_epi8(m);
        // No key pixel in the block: the source is stored as it is.
        if (bits == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), v);
        } else if (bits != -1) {
            const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(v, old, m));
        }
    }
    // The last pixels, fewer than a full block, are copied one at a time and key pixels are
    // skipped.
    for (; i < pixels; ++i) {
        if (s[i] != key) d[i] = s[i];
    }
}

// The same on 32-bit pixels, 8 a step.
__attribute__((target("avx2"))) void KeyedRow32Avx2(std::uint32_t* d, const std::uint32_t* s, int pixels,
                                                    std::uint32_t key)
{
    // 8 lanes of 32 bits; movemask still gives 32 bits, 4 per pixel, so 0 and -1 mean what they do
    // in the 16-bit kernel.
    const __m256i k = _mm256_set1_epi32(static_cast<int>(key));
    int i = 0;
    for (; i + 8 <= pixels; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i m = _mm256_cmpeq_epi32(v, k);
        const int bits = _mm256_movemask_epi8(m);
        if (bits == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), v);
        } else if (bits != -1) {
            const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(v, old, m));
        }
    }
    for (; i < pixels; ++i) {
        if (s[i] != key) d[i] = s[i];
    }
}

// Aligned 32-byte stores, four a step, after pixel stores up to the first
// 32-byte boundary; as fast as memset for any pixel value.
template <typename P>
__attribute__((target("avx2"))) void FillAvx2(P* d, int pixels, __m256i pattern, P value)
{
    int i = 0;
    // Pixels per 32-byte store: 16 for 2-byte pixels, 8 for 4-byte pixels.
    constexpr int kStep = 32 / static_cast<int>(sizeof(P));
    while (i < pixels && (reinterpret_cast<std::uintptr_t>(d + i) & 31) != 0) d[i++] = value;
    // The aligned stores require d + i to be on a 32-byte boundary, which the loop above brings
    // about one pixel at a time. The main loop then writes 128 bytes per step.
    for (; i + 4 * kStep <= pixels; i += 4 * kStep) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(d + i), pattern);
        _mm256_store_si256(reinterpret_cast<__m256i*>(d + i + kStep), pattern);
        _mm256_store_si256(reinterpret_cast<__m256i*>(d + i + 2 * kStep), pattern);
        _mm256_store_si256(reinterpret_cast<__m256i*>(d + i + 3 * kStep), pattern);
    }
    // Whole 32-byte blocks that remain after the 128-byte steps, and then single pixels for the
    // rest.
    for (; i + kStep <= pixels; i += kStep) _mm256_store_si256(reinterpret_cast<__m256i*>(d + i), pattern);
    for (; i < pixels; ++i) d[i] = value;
}

__attribute__((target("avx2"))) void FillRow16Avx2(std::uint16_t* d, int pixels, std::uint16_t value)
{
    FillAvx2(d, pixels, _mm256_set1_epi16(static_cast<short>(value)), value);
}

__attribute__((target("avx2"))) void FillRow32Avx2(std::uint32_t* d, int pixels, std::uint32_t value)
{
    FillAvx2(d, pixels, _mm256_set1_epi32(static_cast<int>(value)), value);
}
#else
// Off x86 this is a constant false, so the AVX2 branches never exist there.
constexpr bool HasAvx2() { return false; }
#endif

}  // namespace

// Off x86 the switch has no effect, because no AVX2 path exists.
void UsePlainVectorKernels(bool on)
{
#if defined(__x86_64__) || defined(__i386__)
    plainVectorKernels = on;
#else
    (void)on;
#endif
}

OV_VECTORISE void KeyedRowFast(std::uint8_t* dest, const std::uint8_t* src, int pixels, int bytesPerPixel,
                               std::uint32_t key)
{
    // 2- and 4-byte pixels use typed loops, or the AVX2 kernels when available. 3-byte pixels go
    // to the reference kernel at the end.
    if (bytesPerPixel == 2) {
        auto* d = reinterpret_cast<std::uint16_t*>(dest);
        const auto* s = reinterpret_cast<const std::uint16_t*>(src);
        const std::uint16_t k = static_cast<std::uint16_t>(key);
#if defined(__x86_64__) || defined(__i386__)
        if (HasAvx2()) return KeyedRow16Avx2(d, s, pixels, k);
#endif
        // Reading and writing every destination pixel lets the loop become a
        // vector compare-and-blend.
        for (int i = 0; i < pixels; ++i) {
            const std::uint16_t v = s[i];
            d[i] = v == k ? d[i] : v;
        }
        return;
    }
    if (bytesPerPixel == 4) {
        auto* d = reinterpret_cast<std::uint32_t*>(dest);
        const auto* s = reinterpret_cast<const std::uint32_t*>(src);
#if defined(__x86_64__) || defined(__i386__)
        if (HasAvx2()) return KeyedRow32Avx2(d, s, pixels, key);
#endif
        for (int i = 0; i < pixels; ++i) {
            const std::uint32_t v = s[i];
            d[i] = v == key ? d[i] : v;
        }
        return;
    }
    // Any other size, such as 24-bit pixels, is read and written through ReadRaw and WriteRaw.
    KeyedRowReference(dest, src, pixels, bytesPerPixel, key);
}

void KeyedRowReference(std::uint8_t* dest, const std::uint8_t* src, int pixels, int bytesPerPixel,
                       std::uint32_t key)
{
    for (int i = 0; i < pixels; ++i) {
        const std::uint32_t v = ReadRaw(src, i, bytesPerPixel);
        if (v != key) WriteRaw(dest, i, bytesPerPixel, v);
    }
}

OV_VECTORISE void FillRowFast(std::uint8_t* dest, int pixels, int bytesPerPixel, std::uint32_t value)
{
    // Zero or negative counts write nothing; the AVX2 fill and fill_n are never reached with them.
    if (pixels <= 0) return;
    if (bytesPerPixel == 2) {
        const auto v = static_cast<std::uint16_t>(value);
        // A value of two equal bytes (black, white) is the C library's memset.
        if ((v >> 8) == (v & 0xFF)) std::memset(dest, v & 0xFF, static_cast<std::size_t>(pixels) * 2);
#if defined(__x86_64__) || defined(__i386__)
        else if (HasAvx2()) FillRow16Avx2(reinterpret_cast<std::uint16_t*>(dest), pixels, v);
#endif
        else std::fill_n(reinterpret_cast<std::uint16_t*>(dest), pixels, v);
    } else if (bytesPerPixel == 4) {
        // A value whose four bytes are equal, such as 0x7F7F7F7F or 0, fills correctly with a byte
        // memset.
        if (value == (value & 0xFF) * 0x01010101u) std::memset(dest, value & 0xFF, static_cast<std::size_t>(pixels) * 4);
#if defined(__x86_64__) || defined(__i386__)
        else if (HasAvx2()) FillRow32Avx2(reinterpret_cast<std::uint32_t*>(dest), pixels, value);
#endif
        else std::fill_n(reinterpret_cast<std::uint32_t*>(dest), pixels, value);
    } else {
        // 3-byte pixels have no fast form and are written one at a time.
        FillRowReference(dest, pixels, bytesPerPixel, value);
    }
}

void FillRowReference(std::uint8_t* dest, int pixels, int bytesPerPixel, std::uint32_t value)
{
    for (int i = 0; i < pixels; ++i) WriteRaw(dest, i, bytesPerPixel, value);
}

// * * * Bookkeeping * * *

std::vector<MemorySurface*>& LiveSurfaces()
{
    // Created on first use. Each MemorySurface adds itself in its constructor and removes itself
    // in its destructor, so the list holds exactly the surfaces that exist.
    static std::vector<MemorySurface*> surfaces;
    return surfaces;
}

HRESULT StepResult(DisplayDriver* driver, DisplayStep step)
{
    // Without a driver every step succeeds. Callers return any nonzero result at once, before
    // changing state.
    return driver ? driver->StepResult(*driver, step) : DD_OK;
}

void SetDeviceReleasedHook(DeviceReleasedHook hook) { deviceReleasedHook = hook; }

// * * * Device * * *

MemoryDevice::MemoryDevice(DisplayDriver* driver, int index)
    : driver(driver), index(index), layout(driver->DesktopLayout(*driver))
{
}

// Device, clipper and surface counts follow one chain: each clipper and each surface holds a
// reference to its device, and a surface also holds one to its clipper.
MemoryDevice::~MemoryDevice() = default;

DWORD MemoryDevice::Release()
{
    // The hook runs before delete, while index is still readable.
    if (--refs > 0) return static_cast<DWORD>(refs);
    if (deviceReleasedHook) deviceReleasedHook(index);
    delete this;
    return 0;
}

HRESULT MemoryDevice::GetCaps(DDCAPS* hardware, DDCAPS* emulation)
{
    DisplayDeviceInfo info{};
    driver->Device(*driver, index, &info);
    if (hardware) *hardware = info.hardware;
    if (emulation) *emulation = info.emulation;
    return DD_OK;
}

HRESULT MemoryDevice::SetCooperativeLevel(HWND hwnd, DWORD flags)
{
    // The driver's step result comes first, so a failed step leaves the window and exclusive mode
    // unchanged.
    if (HRESULT hr = StepResult(driver, DisplayStep::CooperativeLevel)) return hr;
    const bool wantExclusive = (flags & DDSCL_EXCLUSIVE) != 0;
    // Exclusive mode needs both the full-screen flag and a window. Without the exclusive flag, any
    // window, including null, is stored.
    if (wantExclusive && !(flags & DDSCL_FULLSCREEN)) return DDERR_INVALIDPARAMS;
    if (wantExclusive && !hwnd) return DDERR_INVALIDPARAMS;
    window = hwnd;
    // The driver is told only when exclusive mode actually changes.
    if (wantExclusive != exclusive) driver->SetExclusive(*driver, hwnd, wantExclusive);
    exclusive = wantExclusive;
    return DD_OK;
}

HRESULT MemoryDevice::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel)
{
    // A mode can be set only in exclusive mode. A rejected mode leaves modeSet, the size and the
    // layout as they were.
    if (!exclusive) return DDERR_NOCOOPERATIVELEVELSET;
    if (width == 0 || height == 0 || width > 16384 || height > 16384) return DDERR_INVALIDMODE;
    PixelLayout modeLayout{};
    if (!driver->SetMode(*driver, static_cast<int>(width), static_cast<int>(height),
                         static_cast<int>(bitsPerPixel), &modeLayout))
        return DDERR_INVALIDMODE;
    modeSet = true;
    modeWidth = static_cast<int>(width);
    modeHeight = static_cast<int>(height);
    // Surfaces created from now on take the mode's layout. Existing surfaces keep the layout
    // stored in them.
    layout = modeLayout;
    return DD_OK;
}

HRESULT MemoryDevice::RestoreDisplayMode()
{
    // The driver is asked to restore only when a mode was set; the layout is always reset to the
    // desktop's.
    if (modeSet) driver->RestoreMode(*driver);
    modeSet = false;
    layout = driver->DesktopLayout(*driver);
    return DD_OK;
}

HRESULT MemoryDevice::CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, void* outer)
{
    if (!desc || !out || outer) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!(desc->dwFlags & DDSD_CAPS)) return DDERR_INVALIDPARAMS;
    const DWORD caps = desc->ddsCaps.dwCaps;
    const bool primary = (caps & DDSCAPS_PRIMARYSURFACE) != 0;
    // A failing step stops creation before any size or format check.
    if (HRESULT hr = StepResult(driver, primary ? DisplayStep::CreatePrimary : DisplayStep::CreateSurface))
        return hr;
    if (layout.bitsPerPixel != 16 && layout.bitsPerPixel != 24 && layout.bitsPerPixel != 32)
        return DDERR_INVALIDPIXELFORMAT;
    int width = 0;
    int height = 0;
    if (primary) {
        // The primary surface takes the mode's size only when a mode is set in exclusive mode;
        // otherwise it takes the desktop's size.
        if (modeSet && exclusive) {
            width = modeWidth;
            height = modeHeight;
        } else {
            driver->DesktopSize(*driver, &width, &height);
        }
    } else {
        if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
        if (desc->dwWidth == 0 || desc->dwHeight == 0 || desc->dwWidth > 65535 || desc->dwHeight > 65535)
            return DDERR_INVALIDPARAMS;
        width = static_cast<int>(desc->dwWidth);
        height = static_cast<int>(desc->dwHeight);
    }
    const int bpp = BytesPerPixel(layout);
    // Driver padding is clamped at 0 and rounded down to a multiple of 4, so the pitch stays
    // 4-aligned. For example, a width of 101 at 3 bytes gives 303 bytes, rounded to 304; with
    // padding 6 the pitch is 304 + 4 = 308.
    const int padding = std::max(0, driver->RowPadding(*driver)) & ~3;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bpp + 3) & ~std::size_t{3};
    const std::size_t pitch = rowBytes + static_cast<std::size_t>(padding);
    const std::size_t bytes = pitch * static_cast<std::size_t>(height);
    // Surfaces are limited to 2 GiB.
    if (bytes > (std::size_t{1} << 31)) return DDERR_OUTOFMEMORY;
    // Video memory is always reported unless system memory was requested, whatever the caller
    // asked for.
    DWORD finalCaps = caps & ~DDSCAPS_VIDEOMEMORY;
    if (!(finalCaps & DDSCAPS_SYSTEMMEMORY)) finalCaps |= DDSCAPS_VIDEOMEMORY;
    // The constructor takes a device reference and joins LiveSurfaces. On allocation failure,
    // Release undoes both, and free on a null pointer does nothing.
    auto* surface = new MemorySurface(this, width, height, static_cast<int>(pitch), layout, finalCaps, primary);
    // 64-byte aligned, so whole-surface copies and fills start on a cache line.
    const std::size_t allocated = (bytes + 63) & ~std::size_t{63};
    // aligned_alloc needs a size that is a multiple of the alignment, hence the rounding to 64.
    // Only the first memoryBytes bytes belong to pixels.
    surface->memory = static_cast<std::uint8_t*>(std::aligned_alloc(64, allocated));
    if (!surface->memory) {
        surface->Release();
        return DDERR_OUTOFMEMORY;
    }
    std::memset(surface->memory, 0, allocated);
    surface->memoryBytes = bytes;
    *out = surface;
    return DD_OK;
}

HRESULT MemoryDevice::CreateClipper(DWORD, IDirectDrawClipper** out, void* outer)
{
    if (!out || outer) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (HRESULT hr = StepResult(driver, DisplayStep::CreateClipper)) return hr;
    // The clipper keeps its device alive; MemoryClipper::Release gives the reference back.
    AddRef();
    *out = new MemoryClipper(this);
    return DD_OK;
}

HRESULT MemoryDevice::WaitForVerticalBlank(DWORD, HANDLE)
{
    driver->WaitVerticalBlank(*driver);
    return DD_OK;
}

HRESULT MemoryDevice::FlipToGDISurface()
{
    driver->ShowDesktop(*driver);
    return DD_OK;
}

// * * * Clipper * * *

DWORD MemoryClipper::Release()
{
    if (--refs > 0) return static_cast<DWORD>(refs);
    // The owner is read before delete, because the members are gone afterwards. Releasing the
    // device last may delete the device too.
    MemoryDevice* owner = device;
    delete this;
    owner->Release();
    return 0;
}

HRESULT MemoryClipper::SetHWnd(DWORD, HWND hwnd)
{
    // The step is checked before the null test, so an injected step result takes priority.
    if (HRESULT hr = StepResult(device->driver, DisplayStep::ClipperWindow)) return hr;
    if (!hwnd) return DDERR_INVALIDPARAMS;
    window = hwnd;
    return DD_OK;
}

// * * * Surface * * *

MemorySurface::MemorySurface(MemoryDevice* device, int width, int height, int pitch, const PixelLayout& layout,
                             DWORD caps, bool primary)
    : device(device), width(width), height(height), pitch(pitch), layout(layout), caps(caps), primary(primary)
{
    device->AddRef();
    LiveSurfaces().push_back(this);
}

MemorySurface::~MemorySurface()
{
    auto& live = LiveSurfaces();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (lentDc) FreeDc(lentDc);
    std::free(memory);
}

DWORD MemorySurface::Release()
{
    if (--refs > 0) return static_cast<DWORD>(refs);
    MemoryDevice* owner = device;
    // The clipper and the device are saved before delete and released after it, in that order:
    // clipper, then device.
    MemoryClipper* attached = clipper;
    delete this;
    if (attached) attached->Release();
    owner->Release();
    return 0;
}

// Lost takes priority over busy. A lent DC or a lock makes the surface unusable for Blt and Lock,
// which also limits Lock to one at a time.
HRESULT MemorySurface::Usable()
{
    if (lost) return DDERR_SURFACELOST;
    if (lentDc || locked) return DDERR_SURFACEBUSY;
    return DD_OK;
}

void MemorySurface::Presented()
{
    // Only the primary surface is shown. It goes to the clipper's window when one is set,
    // otherwise to the device's window.
    if (!primary) return;
    HWND window = clipper && clipper->window ? clipper->window : device->window;
    PresentImage image{memory, width, height, pitch, layout};
    device->driver->Present(*device->driver, window, image, device->exclusive);
}

HRESULT MemorySurface::Blt(RECT* destRect, IDirectDrawSurface* srcInterface, RECT* srcRect, DWORD flags,
                           DDBLTFX* fx)
{
    if (HRESULT hr = Usable()) return hr;
    RECT bounds{0, 0, width, height};
    RECT d = destRect ? *destRect : bounds;
    if (Empty(d)) return DDERR_INVALIDRECT;
    // Presentation to a windowed primary surface is confined to the window.
    RECT visible = bounds;
    // Only a windowed primary with a clipper window is confined. The client rectangle is used in
    // surface coordinates, and drawing outside it is dropped by the intersection.
    if (primary && clipper && clipper->window && !device->exclusive) {
        const PlatformWindow& w = *clipper->window;
        visible = Intersect(bounds, RECT{w.clientX, w.clientY, w.clientX + w.clientWidth, w.clientY + w.clientHeight});
    }
    const RECT c = Intersect(d, visible);
    const int bpp = BytesPerPixel(layout);

    if (flags & DDBLT_COLORFILL) {
        if (!fx) return DDERR_INVALIDPARAMS;
        // The fill colour is trimmed to the surface depth before it is written as raw pixels.
        const std::uint32_t value = LowBits(fx->dwFillColor, layout.bitsPerPixel);
        const int n = c.right - c.left;
        const int rows = c.bottom - c.top;
        // A full-width fill of several rows becomes one run. For example, 3 rows with a pitch of
        // 2560 at 4 bytes and width 640 give (2*2560)/4 + 640 = 1920 pixels. pitch % bpp == 0
        // keeps that division exact.
        if (!kReference && n == width && rows > 1 && pitch % bpp == 0) {
            // Whole rows: one store loop over the block, the bytes past each
            // row's last pixel included (they belong to no pixel).
            FillRowFast(Row(c.top), static_cast<int>((static_cast<std::size_t>(rows - 1) * pitch) / bpp) + n, bpp,
                        value);
        } else {
            for (int y = c.top; y < c.bottom; ++y) FillRow(Row(y) + c.left * bpp, n, bpp, value);
        }
        Presented();
        return DD_OK;
    }

    auto* src = static_cast<MemorySurface*>(srcInterface);
    if (!src) return DDERR_INVALIDPARAMS;
    if (src != this) {
        // A surface blitting to itself was already checked above.
        if (HRESULT hr = src->Usable()) return hr;
    }
    RECT s = srcRect ? *srcRect : RECT{0, 0, src->width, src->height};
    // Unlike the destination, the source rectangle is rejected rather than clipped when it leaves
    // the source.
    if (Empty(s) || s.left < 0 || s.top < 0 || s.right > src->width || s.bottom > src->height)
        return DDERR_INVALIDRECT;
    // A key applies only when the flag is given and the source has a key. Only the low value is
    // compared.
    const bool keyed = (flags & DDBLT_KEYSRC) && src->hasKey;
    const std::uint32_t key = src->key.dwColorSpaceLowValue;
    const int dw = d.right - d.left;
    const int dh = d.bottom - d.top;
    const int sw = s.right - s.left;
    const int sh = s.bottom - s.top;
    const bool same = SameLayout(layout, src->layout);

    if (dw == sw && dh == sh && same) {
        // Unscaled: rows straight across, bottom-up when a surface copies
        // onto a lower part of itself.
        const int n = c.right - c.left;
        if (n > 0) {
            bool rowsDone = false;
            // The source origin moves by as much as the clipping moved the destination's left and
            // top edges.
            const int sx = s.left + (c.left - d.left);
            const int syTop = s.top + (c.top - d.top);
            // When rows move down within one surface, copying from the bottom up reads each source
            // row before it is overwritten. For example, rows 0 to 9 copied to rows 5 to 14.
            const bool upward = src == this && c.top > syTop;
            const int rows = c.bottom - c.top;
            // The one-block copy is taken only for unkeyed full-width rows with equal pitches, so
            // source and destination rows line up byte for byte.
            if (!kReference && !keyed && n == width && n == src->width && pitch == src->pitch && rows > 1) {
                // Whole rows of surfaces with the same pitch: one memmove of
                // the block (overlap included), the bytes past each row's
                // last pixel with it.
                std::memmove(Row(c.top), src->Row(syTop),
                             static_cast<std::size_t>(rows - 1) * pitch + static_cast<std::size_t>(n) * bpp);
                rowsDone = true;
            }
            // A keyed copy within one surface reads each source row from a
            // copy, so a row moved sideways onto itself is not read back
            // after it is written.
            std::vector<std::uint8_t> rowCopy(keyed && src == this ? static_cast<std::size_t>(n) * bpp : 0);
            for (int i = 0; !rowsDone && i < rows; ++i) {
                // upward reverses the row order; rows is the clipped height.
                const int row = upward ? (rows - 1 - i) : i;
                std::uint8_t* to = Row(c.top + row) + c.left * bpp;
                const std::uint8_t* from = src->Row(syTop + row) + sx * bpp;
                if (!rowCopy.empty()) {
                    std::memcpy(rowCopy.data(), from, rowCopy.size());
                    from = rowCopy.data();
                }
                if (keyed) KeyedRow(to, from, n, bpp, key);
                else CopyRow(to, from, n, bpp);
            }
        }
        Presented();
        return DD_OK;
    }

    // Scaled or converting: nearest source pixel of each destination pixel.
    std::vector<std::uint8_t> copy;
    const std::uint8_t* srcBase = src->memory;
    // A scaled or converting blit onto itself reads from a snapshot of the whole surface, so no
    // destination write is read back as source.
    if (src == this) {
        copy.assign(memory, memory + memoryBytes);
        srcBase = copy.data();
    }
    const ScaleJob job{memory, pitch, layout, srcBase, src->pitch, src->layout, d, c, s, keyed, key};
    if (kReference) ScaleBltReference(job);
    else ScaleBltFast(job);
    Presented();
    return DD_OK;
}

HRESULT MemorySurface::BltFast(DWORD x, DWORD y, IDirectDrawSurface* src, RECT* srcRect, DWORD transfer)
{
    auto* s = static_cast<MemorySurface*>(src);
    if (!s) return DDERR_INVALIDPARAMS;
    RECT from = srcRect ? *srcRect : RECT{0, 0, s->width, s->height};
    const LONG left = static_cast<LONG>(x);
    const LONG top = static_cast<LONG>(y);
    // The destination rectangle has the source's size, so BltFast is always unscaled. It goes
    // through Blt, which performs the usability and rectangle checks.
    RECT to{left, top, left + (from.right - from.left), top + (from.bottom - from.top)};
    // The source colour-key flag becomes DDBLT_KEYSRC. No fx is passed, so a colour fill cannot
    // come through here.
    return Blt(&to, src, &from, (transfer & DDBLTFAST_SRCCOLORKEY) ? DDBLT_KEYSRC : 0, nullptr);
}

HRESULT MemorySurface::Lock(RECT* rect, DDSURFACEDESC* desc, DWORD, HANDLE)
{
    if (!desc) return DDERR_INVALIDPARAMS;
    if (HRESULT hr = Usable()) return hr;
    if (HRESULT hr = StepResult(device->driver, DisplayStep::Lock)) return hr;
    RECT r = rect ? *rect : RECT{0, 0, width, height};
    // Unlike a Blt destination, the lock rectangle must lie fully inside the surface.
    if (Empty(r) || r.left < 0 || r.top < 0 || r.right > width || r.bottom > height) return DDERR_INVALIDRECT;
    GetSurfaceDesc(desc);
    // The description is filled first, then given a pointer to the rectangle's top-left pixel;
    // rows after it are lPitch bytes apart.
    desc->lpSurface = Row(r.top) + r.left * BytesPerPixel(layout);
    desc->dwFlags |= DDSD_LPSURFACE;
    // While locked, Blt, Lock and GetDC report busy until Unlock.
    locked = true;
    return DD_OK;
}

HRESULT MemorySurface::Unlock(void*)
{
    if (!locked) return DDERR_NOTLOCKED;
    locked = false;
    // Unlocking shows a primary surface, since the caller may have written into it.
    Presented();
    return DD_OK;
}

HRESULT MemorySurface::GetDC(HDC* dc)
{
    if (!dc) return DDERR_INVALIDPARAMS;
    *dc = nullptr;
    if (lost) return DDERR_SURFACELOST;
    // The checks run in order: lost, DC already lent, locked, driver step. Only then is a DC made
    // that draws into the surface's memory.
    if (lentDc) return DDERR_DCALREADYCREATED;
    if (locked) return DDERR_SURFACEBUSY;
    if (HRESULT hr = StepResult(device->driver, DisplayStep::GetDC)) return hr;
    lentDc = NewTargetDc(DcKind::Surface, memory, width, height, pitch, layout, this);
    *dc = lentDc;
    return DD_OK;
}

HRESULT MemorySurface::ReleaseDC(HDC dc)
{
    // Only the DC that this surface lent is accepted.
    if (!lentDc || dc != lentDc) return DDERR_NODC;
    FreeDc(lentDc);
    lentDc = nullptr;
    Presented();
    return DD_OK;
}

HRESULT MemorySurface::SetColorKey(DWORD flags, DDCOLORKEY* colourKey)
{
    // Only source blit keys are supported. A null key with the flag set removes the key.
    if (!(flags & DDCKEY_SRCBLT)) return DDERR_INVALIDPARAMS;
    if (!colourKey) {
        hasKey = false;
        return DD_OK;
    }
    // Both values are trimmed to the surface depth; only the low value is compared during blits.
    key.dwColorSpaceLowValue = LowBits(colourKey->dwColorSpaceLowValue, layout.bitsPerPixel);
    key.dwColorSpaceHighValue = LowBits(colourKey->dwColorSpaceHighValue, layout.bitsPerPixel);
    hasKey = true;
    return DD_OK;
}

HRESULT MemorySurface::GetColorKey(DWORD flags, DDCOLORKEY* colourKey)
{
    if (!(flags & DDCKEY_SRCBLT) || !colourKey) return DDERR_INVALIDPARAMS;
    if (!hasKey) return DDERR_NOCOLORKEY;
    *colourKey = key;
    return DD_OK;
}

HRESULT MemorySurface::GetSurfaceDesc(DDSURFACEDESC* desc)
{
    if (!desc) return DDERR_INVALIDPARAMS;
    *desc = DDSURFACEDESC{};
    // The struct is zeroed first; Lock then adds the surface pointer and its flag.
    desc->dwSize = sizeof(DDSURFACEDESC);
    desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = static_cast<DWORD>(width);
    desc->dwHeight = static_cast<DWORD>(height);
    desc->lPitch = pitch;
    desc->ddsCaps.dwCaps = caps;
    if (hasKey) {
        desc->dwFlags |= DDSD_CKSRCBLT;
        desc->ddckCKSrcBlt = key;
    }
    FillPixelFormat(layout, &desc->ddpfPixelFormat);
    return DD_OK;
}

HRESULT MemorySurface::GetPixelFormat(DDPIXELFORMAT* format)
{
    if (!format) return DDERR_INVALIDPARAMS;
    if (HRESULT hr = StepResult(device->driver, DisplayStep::PixelFormat)) return hr;
    FillPixelFormat(layout, format);
    return DD_OK;
}

HRESULT MemorySurface::IsLost() { return lost ? DDERR_SURFACELOST : DD_OK; }

HRESULT MemorySurface::Restore()
{
    if (!lost) return DD_OK;
    // Restoring clears the pixels to zero; a surface that is not lost is left untouched.
    std::memset(memory, 0, memoryBytes);
    lost = false;
    return DD_OK;
}

HRESULT MemorySurface::SetClipper(IDirectDrawClipper* clipperInterface)
{
    if (HRESULT hr = StepResult(device->driver, DisplayStep::SetClipper)) return hr;
    auto* c = static_cast<MemoryClipper*>(clipperInterface);
    // The new clipper gains its reference before the old one is released, so setting the same
    // clipper again cannot drop it to zero. A null pointer detaches the clipper.
    if (c) ++c->refs;
    if (clipper) clipper->Release();
    clipper = c;
    return DD_OK;
}

}  // namespace ovPlatform::detail

// * * * Enumeration and creation * * *

HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, void* context)
{
    if (!callback) return DDERR_INVALIDPARAMS;
    ovPlatform::DisplayDriver* driver = ovPlatform::detail::CurrentDriver();
    // With no display, enumeration succeeds without calling the callback.
    if (!driver) return DD_OK;
    const int count = driver->DeviceCount(*driver);
    for (int i = 0; i < count; ++i) {
        ovPlatform::DisplayDeviceInfo info{};
        driver->Device(*driver, i, &info);
        // The default device is reported with a null GUID, and enumeration stops as soon as the
        // callback returns DDENUMRET_CANCEL.
        if (callback(info.isDefault ? nullptr : &info.guid, info.description, info.name, context) ==
            DDENUMRET_CANCEL)
            break;
    }
    return DD_OK;
}

HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** device, void* outer)
{
    using namespace ovPlatform;
    if (!device || outer) return DDERR_INVALIDPARAMS;
    *device = nullptr;
    DisplayDriver* driver = detail::CurrentDriver();
    if (!driver) return DDERR_NODIRECTDRAWHW;
    if (HRESULT hr = detail::StepResult(driver, DisplayStep::CreateDevice)) return hr;
    const int count = driver->DeviceCount(*driver);
    for (int i = 0; i < count; ++i) {
        DisplayDeviceInfo info{};
        driver->Device(*driver, i, &info);
        // A null GUID picks the default device. A given GUID matches only a non-default device
        // with the same bytes.
        const bool match = guid ? (!info.isDefault && std::memcmp(&info.guid, guid, sizeof(GUID)) == 0)
                                : info.isDefault;
        if (!match) continue;
        // The first device that matches decides the result: when it is not creatable, no other
        // device is tried.
        if (!info.creatable) return DDERR_NODIRECTDRAWHW;
        *device = new detail::MemoryDevice(driver, i);
        return DD_OK;
    }
    return DDERR_NODIRECTDRAWHW;
}
