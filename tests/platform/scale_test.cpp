// The fast scaled blit, GDI stretch and row kernels give exactly what their
// plain per-pixel twins give, on random sizes (shrinking and growing, odd
// widths, clipped, keyed and not, mirrored, between layouts) at every depth;
// and surfaces' blits and fills, whole-surface ones included, match a
// per-pixel model. Each runs with the AVX2 kernels and with the compiler's
// vector loops.

#include "platform/core/ddraw_internal.h"
#include "platform/core/gdi_internal.h"
#include "platform/core/scale_internal.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace pd = ovPlatform::detail;
using ovPlatform::PixelLayout;

namespace {

// Pairs a layout with the short name used in trace messages and test output.
struct NamedLayout {
    const char* name;
    PixelLayout layout;
};

// The order matters: RowKernelsMatchReference picks entries 0, 1, 3 and 4 for 1, 2, 3 and 4 bytes
// a pixel.
const NamedLayout kLayouts[] = {{"8", ovPlatform::kLayout8},
                                {"565", ovPlatform::kLayout565},
                                {"555", ovPlatform::kLayout555},
                                {"24", ovPlatform::kLayout24},
                                {"32", ovPlatform::kLayout32}};

// Pixels with rows wider than their pixels; the bytes past each row are
// random too, so a kernel writing past its row shows.
struct Plane {
    int width = 0;
    int height = 0;
    // Bytes from one row to the next, which may exceed width * Bpp.
    int pitch = 0;
    PixelLayout layout{};
    std::vector<std::uint8_t> bytes;

    int Bpp() const { return pd::BytesPerPixel(layout); }
    // Start of row y; bytes past width * Bpp up to the next row are padding.
    std::uint8_t* Row(int y) { return bytes.data() + static_cast<std::ptrdiff_t>(y) * pitch; }
};

std::uint32_t Mask(const PixelLayout& layout)
{
    // A shift by 32 would be undefined, so 32 bits take the full mask; for 16 bits the mask is
    // 0xFFFF and for 24 bits 0xFFFFFF.
    return layout.bitsPerPixel >= 32 ? 0xFFFFFFFFu : ((1u << layout.bitsPerPixel) - 1u);
}

// Mostly a few values (the first is the key), so runs of the key and of
// equal pixels come up often.
std::uint32_t RandomPixel(std::mt19937& rng, const PixelLayout& layout)
{
    // Zero appears twice, so the key comes up about a third of the time (2 of 6 draws); values 4
    // and 5 of n give a random pixel.
    static const std::uint32_t palette[] = {0x00000000u, 0x00000000u, 0xFFFFFFFFu, 0x12345678u};
    const std::uint32_t n = rng() % 6;
    return (n < 4 ? palette[n] : rng()) & Mask(layout);
}

Plane RandomPlane(std::mt19937& rng, int width, int height, const PixelLayout& layout)
{
    Plane p;
    p.width = width;
    p.height = height;
    p.layout = layout;
    // Rounds the row up to a multiple of 4 bytes and adds 0, 4 or 8 bytes; for example 5 pixels of
    // 3 bytes give 15, rounded to 16, or 20 or 24 with padding.
    p.pitch = ((width * p.Bpp() + 3) & ~3) + 4 * static_cast<int>(rng() % 3);
    p.bytes.resize(static_cast<std::size_t>(p.pitch) * height);
    // Every byte is made random first, padding included, and then the pixels are written over it.
    for (auto& b : p.bytes) b = static_cast<std::uint8_t>(rng());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pd::WriteRaw(p.Row(y), x, p.Bpp(), RandomPixel(rng, layout));
    return p;
}

// Both ends are inclusive; high must not be below low, or the modulus goes wrong.
int Between(std::mt19937& rng, int low, int high) { return low + static_cast<int>(rng() % (high - low + 1)); }

RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Empty results collapse to zero width or height rather than going negative; {0,0,5,5} with
    // {8,0,10,5} gives left 8, right 8.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// The parameter true selects the compiler's vector loops and false the AVX2 kernels; every round
// draws from one fixed-seed generator, so each run repeats the same cases.
class ScaleTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { pd::UsePlainVectorKernels(GetParam()); }
    // Puts the AVX2 kernels back so that tests run later do not inherit the plain ones.
    void TearDown() override { pd::UsePlainVectorKernels(false); }
    std::mt19937 rng{20261212};
};

// Covers 17 layout pairs (8 onto 8, and the 16 pairs of the other four) with 40 rounds each, so
// 680 rounds, comparing whole byte vectors, padding included.
TEST_P(ScaleTest, ScaledBlitMatchesReference)
{
    int changed = 0;
    for (const NamedLayout& from : kLayouts) {
        for (const NamedLayout& to : kLayouts) {
            // 8-bit only scales onto 8-bit (no surface converts to or from it).
            if ((from.layout.bitsPerPixel == 8) != (to.layout.bitsPerPixel == 8)) continue;
            for (int round = 0; round < 40; ++round) {
                SCOPED_TRACE(testing::Message() << from.name << " -> " << to.name << " round " << round);
                const int sw = Between(rng, 1, 37), sh = Between(rng, 1, 29);
                // The source plane is up to 9 columns and 5 rows larger than the rectangle read,
                // so the rectangle can sit away from its corner.
                Plane src = RandomPlane(rng, sw + Between(rng, 0, 9), sh + Between(rng, 0, 5), from.layout);
                Plane dest = RandomPlane(rng, Between(rng, 1, 97), Between(rng, 1, 61), to.layout);
                const int sx = Between(rng, 0, src.width - sw), sy = Between(rng, 0, src.height - sh);
                const int dw = Between(rng, 1, 131), dh = Between(rng, 1, 90);  // shrinking or growing
                // Positions down to -20 let the rectangle start off the plane, and it may also
                // reach past the right or bottom.
                const int dx = Between(rng, -20, dest.width), dy = Between(rng, -20, dest.height);
                const RECT whole{dx, dy, dx + dw, dy + dh};
                RECT visible{0, 0, dest.width, dest.height};
                // A third of the time the visible area is inset by up to 9 on each side; on a
                // small plane that can leave nothing visible, which Intersect turns into an empty
                // rectangle.
                if (rng() % 3 == 0) visible = RECT{Between(rng, 0, 9), Between(rng, 0, 9), dest.width - Between(rng, 0, 9),
                                                   dest.height - Between(rng, 0, 9)};
                const bool keyed = rng() % 2 == 0;
                // The destination pointer is left null here and filled in for each run, so both
                // runs get the same rectangles, key flag and key 0.
                const pd::ScaleJob base{nullptr, dest.pitch, to.layout, src.bytes.data(), src.pitch, from.layout,
                                        whole, Intersect(whole, visible), RECT{sx, sy, sx + sw, sy + sh},
                                        keyed, 0};
                // Both runs start from the same copy of the destination, so any difference is the
                // kernels' own.
                Plane fast = dest, reference = dest;
                pd::ScaleJob job = base;
                job.dest = fast.bytes.data();
                pd::ScaleBltFast(job);
                job.dest = reference.bytes.data();
                pd::ScaleBltReference(job);
                ASSERT_EQ(fast.bytes, reference.bytes) << (keyed ? "keyed" : "plain") << " " << sw << "x" << sh
                                                       << " -> " << dw << "x" << dh << " at " << dx << "," << dy;
                // Counts rounds that changed some byte, so a run where both versions wrote nothing
                // cannot pass unnoticed.
                if (fast.bytes != dest.bytes) ++changed;
            }
        }
    }
    EXPECT_GT(changed, 300);
}

// All 25 layout pairs, 8-bit included, with 40 rounds each, so 1000 rounds, of which more than 500
// must change the destination.
TEST_P(ScaleTest, StretchMatchesReference)
{
    int changed = 0;
    for (const NamedLayout& from : kLayouts) {
        for (const NamedLayout& to : kLayouts) {
            for (int round = 0; round < 40; ++round) {
                SCOPED_TRACE(testing::Message() << from.name << " -> " << to.name << " round " << round);
                Plane src = RandomPlane(rng, Between(rng, 1, 41), Between(rng, 1, 31), from.layout);
                // Now and then a DC copying within itself.
                const bool self = from.name == to.name && rng() % 6 == 0;
                // The destination is then a copy of the source, and each run below reads and
                // writes that one buffer.
                Plane dest = self ? src : RandomPlane(rng, Between(rng, 1, 97), Between(rng, 1, 61), to.layout);
                pd::StretchJob job{};
                job.destPitch = dest.pitch;
                job.destWidth = dest.width;
                job.destHeight = dest.height;
                job.destLayout = to.layout;
                job.srcPitch = src.pitch;
                job.srcWidth = src.width;
                job.srcHeight = src.height;
                job.srcLayout = from.layout;
                job.x = Between(rng, -20, dest.width);
                job.y = Between(rng, -20, dest.height);
                job.width = Between(rng, 1, 131);
                job.height = Between(rng, 1, 90);
                // Source rectangles reaching past the source now and then.
                job.srcX = Between(rng, -4, src.width - 1);
                job.srcY = Between(rng, -4, src.height - 1);
                job.srcCount = Between(rng, 1, src.width + 3);
                job.srcRows = Between(rng, 1, src.height + 3);
                job.mirrorX = rng() % 3 == 0;
                job.mirrorY = rng() % 3 == 0;
                Plane fast = dest, reference = dest;
                // Each run gets its own copy of the source, so a kernel that wrote into its source
                // could not change what the other run reads.
                Plane fastSrc = src, referenceSrc = src;
                job.dest = fast.bytes.data();
                job.src = self ? fast.bytes.data() : fastSrc.bytes.data();
                pd::StretchBltFast(job);
                job.dest = reference.bytes.data();
                job.src = self ? reference.bytes.data() : referenceSrc.bytes.data();
                pd::StretchBltReference(job);
                ASSERT_EQ(fast.bytes, reference.bytes)
                    << job.srcCount << "x" << job.srcRows << " at " << job.srcX << "," << job.srcY << " -> "
                    << job.width << "x" << job.height << " at " << job.x << "," << job.y
                    << (job.mirrorX ? " mirrored across" : "") << (job.mirrorY ? " mirrored down" : "")
                    << (self ? " within one DC" : "");
                if (fast.bytes != dest.bytes) ++changed;
            }
        }
    }
    EXPECT_GT(changed, 500);
}

TEST_P(ScaleTest, RowKernelsMatchReference)
{
    for (int bpp = 1; bpp <= 4; ++bpp) {
        const PixelLayout layout = kLayouts[bpp == 1 ? 0 : bpp == 2 ? 1 : bpp == 3 ? 3 : 4].layout;
        // Widths around 8, 16 and 32 pixels, and zero, cover the edges between vector blocks and
        // the leftover tail.
        for (int width : {0, 1, 7, 8, 15, 16, 17, 33, 181}) {
            SCOPED_TRACE(testing::Message() << bpp << " bytes a pixel, " << width << " pixels");
            // Planes one pixel wider than the row worked on, plus random padding, so a write past
            // width pixels shows in the comparison.
            const Plane src = RandomPlane(rng, width + 1, 1, layout);
            const Plane dest = RandomPlane(rng, width + 1, 1, layout);
            Plane a = dest, b = dest;
            // Key 0, RandomPixel's most common value, so runs of skipped pixels occur.
            pd::KeyedRowFast(a.Row(0), src.bytes.data(), width, bpp, 0);
            pd::KeyedRowReference(b.Row(0), src.bytes.data(), width, bpp, 0);
            EXPECT_EQ(a.bytes, b.bytes) << "keyed";
            // Fill values of equal bytes take the C library's memset.
            for (std::uint32_t value : {0u, 0xFFFFFFFFu, 0x12345678u, 0x00FF00FFu, 0x5A5A5A5Au}) {
                a = dest, b = dest;
                pd::FillRowFast(a.Row(0), width, bpp, value & Mask(layout));
                pd::FillRowReference(b.Row(0), width, bpp, value & Mask(layout));
                EXPECT_EQ(a.bytes, b.bytes) << "fill " << std::hex << value;
            }
        }
    }
}

// The names follow the parameter: true runs the compiler's vector loops ("Plain"), false the AVX2
// kernels.
INSTANTIATE_TEST_SUITE_P(Kernels, ScaleTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Plain" : "Avx2"; });

// * * * Surfaces' blits against a per-pixel model * * *

IDirectDrawSurface* MakeSurface(IDirectDraw* dd, int w, int h)
{
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = static_cast<DWORD>(w);
    desc.dwHeight = static_cast<DWORD>(h);
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    IDirectDrawSurface* s = nullptr;
    // EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a value;
    // on failure this returns null.
    EXPECT_EQ(dd->CreateSurface(&desc, &s, nullptr), DD_OK);
    return s;
}

// The surface's pixels as a plane (pitch and padding as the surface has them).
Plane Read(IDirectDrawSurface* s)
{
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    // Locking only yields the pixel pointer; width, height, pitch and layout are read from the
    // surface object itself below.
    EXPECT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    // Treats each surface as a pd::MemorySurface to read its fields, as the surfaces made here
    // are.
    auto* self = static_cast<pd::MemorySurface*>(s);
    Plane p;
    p.width = self->width;
    p.height = self->height;
    p.pitch = self->pitch;
    p.layout = self->layout;
    const auto* first = static_cast<const std::uint8_t*>(desc.lpSurface);
    // Copies pitch * height bytes, padding included, so the plane keeps the surface's own row
    // layout.
    p.bytes.assign(first, first + static_cast<std::size_t>(p.pitch) * p.height);
    s->Unlock(nullptr);
    return p;
}

bool SamePixels(Plane& a, Plane& b)
{
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.Row(y), b.Row(y), static_cast<std::size_t>(a.width) * a.Bpp()) != 0) return false;
    return true;
}

TEST_P(ScaleTest, SurfaceBlitsAndFillsMatchAPixelModel)
{
    for (int depth : {16, 15, 24, 32}) {
        SCOPED_TRACE(depth);
        ASSERT_TRUE(ovPlatform::Start("headless"));
        // Each depth starts a fresh headless run, with 12 bytes of row padding except at 24 bits.
        ovPlatform::headless::SetDesktopDepth(depth);
        ovPlatform::headless::SetRowPadding(depth == 24 ? 0 : 12);
        IDirectDraw* dd = nullptr;
        ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
        // Two surfaces share a size, so whole-surface unscaled blits between different surfaces
        // occur; the third is smaller.
        const int sizes[][2] = {{64, 40}, {64, 40}, {23, 17}};
        IDirectDrawSurface* surfaces[3];
        std::vector<Plane> model;
        for (int i = 0; i < 3; ++i) {
            surfaces[i] = MakeSurface(dd, sizes[i][0], sizes[i][1]);
            Plane start = Read(surfaces[i]);
            // Only the size and layout are kept; the random plane's pitch may differ from the
            // surface's, so rows are copied one by one using lPitch.
            start = RandomPlane(rng, start.width, start.height, start.layout);
            DDSURFACEDESC desc{};
            desc.dwSize = sizeof(desc);
            ASSERT_EQ(surfaces[i]->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
            for (int y = 0; y < start.height; ++y)
                std::memcpy(static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch, start.Row(y),
                            static_cast<std::size_t>(start.width) * start.Bpp());
            surfaces[i]->Unlock(nullptr);
            DDCOLORKEY key{0, 0};
            // Key 0 matches RandomPixel's most common value, so keyed blits skip many pixels.
            ASSERT_EQ(surfaces[i]->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
            // The model is read back after writing, so it takes the surface's pitch.
            model.push_back(Read(surfaces[i]));
        }
        for (int round = 0; round < 300; ++round) {
            const int di = Between(rng, 0, 2);
            // Besides this quarter of the rounds, the random pick below can also land on the same
            // surface.
            const int si = rng() % 4 == 0 ? di : Between(rng, 0, 2);  // now and then onto itself
            Plane& d = model[static_cast<std::size_t>(di)];
            Plane& s = model[static_cast<std::size_t>(si)];
            // 0 is a colour fill, 1 a plain copy, 2 a keyed copy, 3 a scaled plain copy.
            const int kind = Between(rng, 0, 3);
            // In a third of the rounds a null rectangle is passed, meaning the whole destination.
            const bool whole = rng() % 3 == 0;
            RECT to{0, 0, d.width, d.height};
            if (!whole) {
                to.left = Between(rng, -10, d.width - 1);
                to.top = Between(rng, -10, d.height - 1);
                to.right = to.left + Between(rng, 1, 70);
                to.bottom = to.top + Between(rng, 1, 50);
            }
            // The fill model writes only the part of the rectangle that lies on the surface.
            const RECT clip = Intersect(to, RECT{0, 0, d.width, d.height});
            SCOPED_TRACE(testing::Message() << "round " << round << " kind " << kind << " onto " << di << " from "
                                            << si << " at " << to.left << "," << to.top << " " << to.right - to.left
                                            << "x" << to.bottom - to.top);
            if (kind == 0) {
                DDBLTFX fx{};
                fx.dwSize = sizeof(fx);
                fx.dwFillColor = RandomPixel(rng, d.layout);
                ASSERT_EQ(surfaces[di]->Blt(whole ? nullptr : &to, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
                for (int y = clip.top; y < clip.bottom; ++y)
                    for (int x = clip.left; x < clip.right; ++x) pd::WriteRaw(d.Row(y), x, d.Bpp(), fx.dwFillColor);
            } else {
                // Plain or keyed; unscaled (the source rectangle as large as
                // the destination's, cut to the source) or scaled.
                const bool keyed = kind == 2;
                RECT from{0, 0, s.width, s.height};
                // The whole source is used only for an unscaled whole-surface blit between equal
                // sizes; otherwise a source rectangle is picked.
                if (kind == 3 || !whole || s.width != d.width || s.height != d.height) {
                    // Unscaled kinds take the destination size, limited to the source; a 70-wide
                    // rectangle from the 23-wide surface gives w = 23.
                    const int w = kind == 3 ? Between(rng, 1, s.width) : std::min<int>(to.right - to.left, s.width);
                    const int h = kind == 3 ? Between(rng, 1, s.height) : std::min<int>(to.bottom - to.top, s.height);
                    from.left = Between(rng, 0, s.width - w);
                    from.top = Between(rng, 0, s.height - h);
                    from.right = from.left + w;
                    from.bottom = from.top + h;
                    if (kind != 3) {
                        // Within one surface, often a move sideways along the same rows.
                        if (si == di && rng() % 2 == 0) to.top = from.top;
                        // The destination is resized to w x h so that unscaled kinds really copy
                        // 1:1.
                        to.right = to.left + w;
                        to.bottom = to.top + h;
                    }
                }
                // Blt is given the unclipped rectangle; the model gets the clipped one separately,
                // as a ScaleJob takes both.
                const RECT cut = Intersect(to, RECT{0, 0, d.width, d.height});
                ASSERT_EQ(surfaces[di]->Blt(&to, surfaces[si], &from, keyed ? DDBLT_KEYSRC : 0, nullptr), DD_OK);
                // Taken before the model writes into d, which can be the same plane as s.
                const Plane source = s;  // a copy, as a blit within one surface reads
                pd::ScaleBltReference({d.bytes.data(), d.pitch, d.layout, source.bytes.data(), source.pitch,
                                       source.layout, to, cut, from, keyed, 0});
            }
            Plane now = Read(surfaces[di]);
            ASSERT_TRUE(SamePixels(now, d));
        }
        for (IDirectDrawSurface* s : surfaces) s->Release();
        // All three surfaces are released first, so the device's last reference must go here.
        EXPECT_EQ(dd->Release(), 0u);
        ovPlatform::Stop();
    }
}

}  // namespace
