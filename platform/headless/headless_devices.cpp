// platform/headless/headless_devices.cpp - the headless backend's display
// device: a virtual desktop of a chosen depth, a scripted device list,
// refused modes and failing steps, and a record of what the window shows.
//
// The sound device is headless_audio.cpp.
//
// LIMITATIONS: the window image is the primary surface's pixels under the window's client
// area at the last presentation; nothing else is composed.
// DEPENDENCIES: the platform core's memory display device.

#include "platform/core/ddraw_internal.h"
#include "platform/core/devices_internal.h"
#include "platform/core/gdi_internal.h"
#include "platform/core/window_internal.h"
#include "platform/headless/headless.h"
#include "platform/window.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace ovPlatform::headless {
namespace {

// serial counts the calls of one step from 1, as StepResultSlot numbers them.
struct Failure {
    int serial;      // 0 = every call
    HRESULT result;
};

// Holds the display device's state. InstallHeadlessDevices resets it for each start.
struct DisplayState {
    int desktopBits = 16;
    // Starts with one default device, so DeviceCount is 1 until SetDisplayDevices replaces the
    // list.
    std::vector<DisplayDevice> devices{DisplayDevice{}};
    std::vector<int> released;
    std::set<int> refused;
    std::vector<int> modeRequests;
    bool modeSet = false;
    bool exclusive = false;
    std::map<DisplayStep, std::vector<Failure>> failures;
    std::map<DisplayStep, int> calls;
    std::map<DisplayStep, std::vector<int>> losses;  // serials that lose every surface
    int padding = 8;
    Image window;
    unsigned presents = 0;
    unsigned desktopShown = 0;
    int refresh = 60;
    unsigned vblanks = 0;
};

DisplayState D;
// Installed into the backend by address, so it must stay alive as long as the backend uses it.
DisplayDriver driver{};

// 16 bits and any depth not listed map to the 565 layout.
PixelLayout LayoutOfDepth(int bits)
{
    switch (bits) {
    case 8: return kLayout8;
    case 15: return kLayout555;
    case 24: return kLayout24;
    case 32: return kLayout32;
    default: return kLayout565;
    }
}

PixelLayout DesktopLayoutSlot(DisplayDriver&) { return LayoutOfDepth(D.desktopBits); }

// Reads the size through GetSystemMetrics, so it follows SetScreenSize.
void DesktopSizeSlot(DisplayDriver&, int* width, int* height)
{
    *width = GetSystemMetrics(SM_CXSCREEN);
    *height = GetSystemMetrics(SM_CYSCREEN);
}

int DeviceCountSlot(DisplayDriver&) { return static_cast<int>(D.devices.size()); }

// An index out of range leaves the info zeroed. Device 0 is the default, and device n is named
// "display<n>", for example "display2".
void DeviceSlot(DisplayDriver&, int index, DisplayDeviceInfo* info)
{
    *info = DisplayDeviceInfo{};
    if (index < 0 || index >= static_cast<int>(D.devices.size())) return;
    const DisplayDevice& d = D.devices[static_cast<std::size_t>(index)];
    info->isDefault = index == 0;
    info->guid = GUID{static_cast<DWORD>(0x4F560000u + index), 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    std::snprintf(info->description, sizeof(info->description), "%s", d.description.c_str());
    std::snprintf(info->name, sizeof(info->name), "display%d", index);
    info->creatable = d.creatable;
    info->hardware.dwSize = info->emulation.dwSize = sizeof(DDCAPS);
    info->hardware.dwCaps = d.hardwareCaps;
    info->hardware.ddsCaps.dwCaps = d.hardwareSurfaceCaps;
    info->emulation.dwCaps = d.emulationCaps;
    info->emulation.ddsCaps.dwCaps = d.emulationSurfaceCaps;
}

// Surface losses are applied before failures are checked, so one call can lose every surface and
// also fail. Failures are checked in the order they were added, and the first one that matches
// wins. Example: after FailDisplayStep(s, 2, E), the first and third calls return DD_OK and the
// second returns E.
HRESULT StepResultSlot(DisplayDriver&, DisplayStep step)
{
    const int serial = ++D.calls[step];
    auto loss = D.losses.find(step);
    if (loss != D.losses.end())
        for (int n : loss->second)
            if (n == serial) LoseAllSurfaces();
    auto it = D.failures.find(step);
    if (it == D.failures.end()) return DD_OK;
    for (const Failure& f : it->second)
        if (f.serial == 0 || f.serial == serial) return f.result;
    return DD_OK;
}

// Every request is recorded, refused ones included. Only 15, 16, 24 and 32 bits can succeed, so 8
// bits always fails. layout is written only on success.
bool SetModeSlot(DisplayDriver&, int, int, int bits, PixelLayout* layout)
{
    D.modeRequests.push_back(bits);
    if (D.refused.count(bits)) return false;
    if (bits != 15 && bits != 16 && bits != 24 && bits != 32) return false;
    *layout = LayoutOfDepth(bits);
    D.modeSet = true;
    return true;
}

void RestoreModeSlot(DisplayDriver&) { D.modeSet = false; }

void SetExclusiveSlot(DisplayDriver&, HWND, bool exclusive) { D.exclusive = exclusive; }

int RowPaddingSlot(DisplayDriver&) { return D.padding; }

// When windowed, copies the client area from the primary image at its screen position. In full
// screen it copies the whole image. Pixels are stored raw, and Image::Colour unpacks them later.
void PresentSlot(DisplayDriver&, PlatformWindow* window, const PresentImage& image, bool fullScreen)
{
    int left = 0, top = 0, width = image.width, height = image.height;
    if (!fullScreen && window) {
        left = window->clientX;
        top = window->clientY;
        width = window->clientWidth;
        height = window->clientHeight;
    }
    Image& out = D.window;
    out.width = width;
    out.height = height;
    out.layout = image.layout;
    out.pixels.resize(static_cast<std::size_t>(width) * height);
    // Columns [x0, x1) of the window lie on the image; the rest read as 0.
    const int x0 = std::clamp(-left, 0, std::max(width, 0));
    const int x1 = std::clamp(image.width - left, x0, std::max(width, 0));
    const int bpp = detail::BytesPerPixel(image.layout);
    for (int y = 0; y < height; ++y) {
        std::uint32_t* to = out.pixels.data() + static_cast<std::size_t>(y) * width;
        const int sy = top + y;
        if (sy < 0 || sy >= image.height) {
            std::fill(to, to + width, 0u);
            continue;
        }
        std::fill(to, to + x0, 0u);
        std::fill(to + x1, to + width, 0u);
        const std::uint8_t* row = image.pixels + static_cast<std::ptrdiff_t>(sy) * image.pitch;
        // 2- and 4-byte pixels are copied directly. Other sizes go through ReadRaw one pixel at a
        // time.
        if (bpp == 2) {
            const auto* from = reinterpret_cast<const std::uint16_t*>(row);
            for (int x = x0; x < x1; ++x) to[x] = from[left + x];
        } else if (bpp == 4) {
            const auto* from = reinterpret_cast<const std::uint32_t*>(row);
            for (int x = x0; x < x1; ++x) to[x] = from[left + x];
        } else {
            for (int x = x0; x < x1; ++x) to[x] = detail::ReadRaw(row, left + x, bpp);
        }
    }
    ++D.presents;
}

// Spreads one second over hz waits, so every hz waits advance exactly 1000 ms. At 60 Hz the steps
// run 16, 17, 17 and so on. A rate of 0 or below counts as 60.
void WaitVerticalBlankSlot(DisplayDriver&)
{
    const unsigned hz = D.refresh > 0 ? static_cast<unsigned>(D.refresh) : 60u;
    const unsigned n = D.vblanks % hz;
    Advance(((n + 1) * 1000u) / hz - (n * 1000u) / hz);
    ++D.vblanks;
}

void ShowDesktopSlot(DisplayDriver&) { ++D.desktopShown; }

void DeviceReleased(int index) { D.released.push_back(index); }

}  // namespace

void InstallHeadlessAudio(Backend& b);  // headless_audio.cpp

// Resets the display state and installs the driver, then the audio and media devices, each of
// which sets up its own state.
void InstallHeadlessDevices(Backend& b)
{
    D = DisplayState{};
    driver = DisplayDriver{};
    driver.DesktopLayout = DesktopLayoutSlot;
    driver.DesktopSize = DesktopSizeSlot;
    driver.DeviceCount = DeviceCountSlot;
    driver.Device = DeviceSlot;
    driver.StepResult = StepResultSlot;
    driver.SetMode = SetModeSlot;
    driver.RestoreMode = RestoreModeSlot;
    driver.SetExclusive = SetExclusiveSlot;
    driver.RowPadding = RowPaddingSlot;
    driver.Present = PresentSlot;
    driver.WaitVerticalBlank = WaitVerticalBlankSlot;
    driver.ShowDesktop = ShowDesktopSlot;
    detail::SetDeviceReleasedHook(DeviceReleased);
    b.display = &driver;
    InstallHeadlessAudio(b);
    InstallHeadlessMedia(b);
}

// * * * Control interface * * *

void SetDesktopDepth(int bits) { D.desktopBits = bits; }
PixelLayout DesktopLayout() { return LayoutOfDepth(D.desktopBits); }
void SetDisplayDevices(const std::vector<DisplayDevice>& devices) { D.devices = devices; }
std::vector<int> ReleasedDevices() { return D.released; }
void RefuseDepth(int bits) { D.refused.insert(bits); }
const std::vector<int>& ModeRequests() { return D.modeRequests; }
bool IsDisplayModeSet() { return D.modeSet; }
bool IsExclusive() { return D.exclusive; }
void FailDisplayStep(DisplayStep step, int serial, HRESULT result) { D.failures[step].push_back({serial, result}); }
// Negative padding becomes 0.
void SetRowPadding(int bytes) { D.padding = bytes < 0 ? 0 : bytes; }

void LoseAllSurfacesAtStep(DisplayStep step, int serial) { D.losses[step].push_back(serial); }

// A step that was never called reads as 0.
int DisplayStepCalls(DisplayStep step) { return D.calls[step]; }

// Marks every live memory surface as lost. StepResultSlot also calls it at the serials chosen by
// LoseAllSurfacesAtStep.
void LoseAllSurfaces()
{
    for (detail::MemorySurface* s : detail::LiveSurfaces()) s->lost = true;
}

COLORREF Image::Colour(int x, int y) const { return detail::UnpackColour(layout, At(x, y)); }

// A null surface gives an empty image. Each pixel is read raw through ReadRaw and unpacked only by
// Image::Colour.
Image SurfaceImage(IDirectDrawSurface* surface)
{
    Image out;
    auto* s = static_cast<detail::MemorySurface*>(surface);
    if (!s) return out;
    out.width = s->width;
    out.height = s->height;
    out.layout = s->layout;
    out.pixels.resize(static_cast<std::size_t>(s->width) * s->height);
    const int bpp = detail::BytesPerPixel(s->layout);
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x)
            out.pixels[static_cast<std::size_t>(y) * s->width + x] = detail::ReadRaw(s->Row(y), x, bpp);
    return out;
}

// Returns a copy of the last presentation. It is empty before the first Present.
Image WindowImage() { return D.window; }
unsigned PresentCount() { return D.presents; }
unsigned DesktopShownCount() { return D.desktopShown; }
void SetRefreshRate(int hertz) { D.refresh = hertz; }
unsigned VerticalBlankCount() { return D.vblanks; }

}  // namespace ovPlatform::headless
