// draw/effects/filters.cpp - filters that rework a region of the back
// buffer in place: blurs (rising with noise, fading), 2x and 4x zoom through
// the Buffer object, a mosaic inside a disc, and brightening noise.
//
// Each call locks the back buffer (the zooms lock Buffer first), clamps its
// region to the locked surfaces, chooses the kernel set once and runs it
// (filter_kernels.h). The noise cursors and counters of BlurRise,
// BlurRiseFade, Noise and NoiseRgb are engine-wide and start at 0.
//
// Arguments are made safe rather than trusted: regions are clamped to the
// back buffer (BlurRise's to leave the row below it inside), the zooms'
// sizes to what Buffer holds, a mosaic cell below 1 draws nothing, a noise
// shift below 0 counts as 0 and one of 16 or more adds nothing.
//
// LIMITATIONS: 16-bit back buffers only: a lock of another depth returns 0;
// on a display without the 16-bit tables nothing is drawn and the result is 1.
// DEPENDENCIES: draw/effects/filter_kernels.h, draw/objects.h, system/system.h (Random).

#include "draw/draw.h"
#include "draw/draw_internal.h"
#include "draw/effects/filter_kernels.h"
#include "draw/objects.h"
#include "system/system.h"

#include <algorithm>

namespace ovDraw::filter {

namespace {
bool referenceOnly = false;
}

NoiseState BlurRiseNoise{0, 0};
NoiseState BlurRiseFadeNoise{0, 0};
NoiseState NoiseNoise{0, 0};
NoiseState NoiseRgbNoise{0, 0};

void AdvanceNoise(NoiseState& state)
{
    if (++state.cursor >= kNoiseTableSize) state.cursor = ovSystem::Random() % 1000;
}

const FilterKernels& FilterKernelsFor(const PixelTerms& t)
{
#ifdef OV_FORCE_REFERENCE
    (void)t;
    return reference::FilterKernelSet;
#else
    if (referenceOnly || t.layout == PixelTerms::Layout::Other) return reference::FilterKernelSet;
    return fast::FilterKernelSet;
#endif
}

void UseReferenceKernels(bool on) { referenceOnly = on; }

}  // namespace ovDraw::filter

namespace ovDraw {

namespace {

using filter::NoiseState;
using filter::Plane;
using detail::PixelTerms;
using filter::BlurRiseNoise;
using filter::BlurRiseFadeNoise;
using filter::NoiseNoise;
using filter::NoiseRgbNoise;

// One whole-surface lock for a call; Unlock gives it back (also on destruction).
class Locked {
public:
    explicit Locked(IDirectDrawSurface* surface)
    {
        if (surface == nullptr) return;
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(desc);
        if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return;
        surface_ = surface;
        if (desc.ddpfPixelFormat.dwRGBBitCount != 16) return;
        plane_ = Plane{static_cast<std::uint16_t*>(desc.lpSurface), desc.lPitch / 2, static_cast<int>(desc.dwWidth),
                       static_cast<int>(desc.dwHeight)};
        usable_ = true;
    }
    ~Locked() { Unlock(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

    bool Usable() const { return usable_; }
    const Plane& Get() const { return plane_; }
    void Unlock()
    {
        if (surface_) surface_->Unlock(nullptr);
        surface_ = nullptr;
    }

private:
    IDirectDrawSurface* surface_ = nullptr;
    Plane plane_{};
    bool usable_ = false;
};

// x, y, w, h cut to 0..width-1, 0..height-1 (in 64 bits); false when empty.
bool ClampRegion(int& x, int& y, int& w, int& h, int width, int height)
{
    const long long left = std::max<long long>(x, 0);
    const long long top = std::max<long long>(y, 0);
    const long long right = std::min<long long>(static_cast<long long>(x) + w, width);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + h, height);
    if (right <= left || bottom <= top) return false;
    x = static_cast<int>(left);
    y = static_cast<int>(top);
    w = static_cast<int>(right - left);
    h = static_cast<int>(bottom - top);
    return true;
}

// Runs body(plane, terms, kernels) on the locked back buffer; the filters' common result.
template <class Body>
int OnBackBuffer(Body body)
{
    if (BackBuffer == nullptr) return 0;  // no display: before Screen or after ReleaseScreen
    if (!detail::EffectTablesReady) return 1;
    Locked back(BackBuffer);
    if (!back.Usable()) return 0;
    const PixelTerms terms = PixelTerms::Current();
    body(back.Get(), terms, filter::FilterKernelsFor(terms));
    back.Unlock();
    return 1;
}

int BlurCall(const int fade[3], int x, int y, int w, int h)
{
    const bool flags[3] = {fade[0] != 0, fade[1] != 0, fade[2] != 0};
    return OnBackBuffer([&](const Plane& p, const PixelTerms& t, const filter::FilterKernels& k) {
        if (ClampRegion(x, y, w, h, p.width, p.height) && w >= 3 && h >= 3) k.blur(p, x, y, w, h, t, flags);
    });
}

int BlurRiseCall(const int fade[3], int x, int y, int w, int h, NoiseState& noise)
{
    const bool flags[3] = {fade[0] != 0, fade[1] != 0, fade[2] != 0};
    return OnBackBuffer([&](const Plane& p, const PixelTerms& t, const filter::FilterKernels& k) {
        // The row below the region is read too: keep it inside.
        if (ClampRegion(x, y, w, h, p.width, p.height - 1) && w >= 3 && h >= 3)
            k.blurRise(p, x, y, w, h, t, flags, noise);
    });
}

int NoiseCall(const bool add[3], int shift, int x, int y, int w, int h, NoiseState& noise)
{
    // A shift of 16 or more leaves nothing of the 16-bit entry; a negative one counts as 0.
    const bool none[3] = {false, false, false};
    const bool* flags = shift >= 16 ? none : add;
    shift = std::clamp(shift, 0, 15);
    return OnBackBuffer([&](const Plane& p, const PixelTerms& t, const filter::FilterKernels& k) {
        if (ClampRegion(x, y, w, h, p.width, p.height)) k.noise(p, x, y, w, h, t, flags, shift, noise);
    });
}

int ZoomCall(int factor, int x, int y, int w, int h, int dotted)
{
    if (BackBuffer == nullptr) return 0;  // no display (Buffer goes with it)
    if (!detail::EffectTablesReady) return 1;
    Locked buffer(Objects[OBJECT_BUFFER].surface);
    if (!buffer.Usable()) return 0;
    Locked back(BackBuffer);
    if (!back.Usable()) return 0;  // Buffer is unlocked first, then the back buffer
    bool drawn = false;
    if (ClampRegion(x, y, w, h, back.Get().width, back.Get().height)) {
        w = std::min(w, buffer.Get().width / factor);
        h = std::min(h, buffer.Get().height / factor);
        if (w > 0 && h > 0) {
            const PixelTerms terms = PixelTerms::Current();
            filter::FilterKernelsFor(terms).zoom(back.Get(), x, y, w, h, buffer.Get(), factor, dotted != 0);
            drawn = true;
        }
    }
    buffer.Unlock();
    back.Unlock();
    if (drawn) PutSolid(x, y, OBJECT_BUFFER, 0, 0, factor * w, factor * h);
    return 1;
}

}  // namespace

int BlurRise(int x, int y, int w, int h)
{
    const int fade[3] = {0, 0, 0};
    return BlurRiseCall(fade, x, y, w, h, BlurRiseNoise);
}

int BlurRiseFade(int fadeRed, int fadeGreen, int fadeBlue, int x, int y, int w, int h)
{
    const int fade[3] = {fadeRed, fadeGreen, fadeBlue};
    return BlurRiseCall(fade, x, y, w, h, BlurRiseFadeNoise);
}

int Blur(int x, int y, int w, int h)
{
    const int fade[3] = {0, 0, 0};
    return BlurCall(fade, x, y, w, h);
}

int BlurFade(int fadeRed, int fadeGreen, int fadeBlue, int x, int y, int w, int h)
{
    const int fade[3] = {fadeRed, fadeGreen, fadeBlue};
    return BlurCall(fade, x, y, w, h);
}

int Zoom2(int x, int y, int w, int h, int dotted) { return ZoomCall(2, x, y, w, h, dotted); }

int Zoom4(int x, int y, int w, int h, int dotted) { return ZoomCall(4, x, y, w, h, dotted); }

int Mosaic(int x, int y, int radius, int cell)
{
    if (BackBuffer == nullptr) return 0;
    if (cell < 1) return 1;
    return OnBackBuffer([&](const Plane& p, const PixelTerms&, const filter::FilterKernels& k) {
        const long long width = std::min(DisplayWidth, p.width);
        const long long height = std::min(DisplayHeight, p.height);
        const long long r = radius;
        const long long xFrom = x - r < 0 ? -static_cast<long long>(x) : -r;
        const long long xTo = x + r >= width ? width - x : r;
        const long long yFrom = y - r < 0 ? -static_cast<long long>(y) : -r;
        const long long yTo = y + r >= height ? height - y : r;
        const Plane limited{p.bits, p.pitch, static_cast<int>(width), static_cast<int>(height)};
        k.mosaic(limited, x, y, r, cell, xFrom, xTo, yFrom, yTo);
    });
}

int Noise(int shift, int x, int y, int w, int h)
{
    const bool add[3] = {true, true, true};
    return NoiseCall(add, shift, x, y, w, h, NoiseNoise);
}

int NoiseRgb(int addRed, int addGreen, int addBlue, int shift, int x, int y, int w, int h)
{
    const bool add[3] = {addRed != 0, addGreen != 0, addBlue != 0};
    return NoiseCall(add, shift, x, y, w, h, NoiseRgbNoise);
}

}  // namespace ovDraw
