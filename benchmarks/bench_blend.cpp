// benchmarks/bench_blend.cpp - the fourteen blend effects on a 5-6-5 display,
// beside pixman compositing the same 16-bit pixels (ADD, and OVER through a
// 50% solid mask), SDL's blitter with a surface alpha of 50%, and memcpy of
// the same bytes.
//
// Each benchmark has two sizes: /640 draws one 640 x 480 source over the
// whole display, /64 draws a 64 x 48 sprite 100 times at spread-out places.
// A quarter of the source pixels are 0 (transparent to the effects).

#include "draw/draw.h"
#include "draw/objects.h"
#include "input/input.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "system/system.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// At /64 each iteration draws the sprite this many times, so the /64 and /640 cases cover the same
// pixel count: 100 × 64 × 48 = 307 200 = 640 × 480.
constexpr int kSprites = 100;  // draws per iteration at /64

// Keeps the 4:3 shape of the display: 640 gives 480 and 64 gives 48.
int Height(int width) { return width * 3 / 4; }

std::uint16_t SourcePixel(int x, int y)
{
    // Pixels where x + y is a multiple of 4 are 0, a quarter of the source. Every other pixel is
    // at least 0x0841, so it is never 0; (1, 0) gives 31 + 0x0841 = 0x0860. The largest value, at
    // (639, 479), is 19 809 + 3 353 + 2 113 = 25 275, which fits in 16 bits.
    return ((x + y) % 4) ? static_cast<std::uint16_t>(x * 31 + y * 7 + 0x0841) : 0;
}

// The cast keeps the low 16 bits, so the y × 2048 term repeats every 32 rows (32 × 2048 = 65 536).
std::uint16_t BackPixel(int x, int y) { return static_cast<std::uint16_t>(x * 5 + y * 2048 + 0x1234); }

// Where sprite i of /64 lands on the 640 x 480 display.
int SpriteX(int i) { return (i * 37) % (640 - 64); }
// The moduli keep each sprite inside the display: x is at most 575 (575 + 64 = 639) and y at most
// 431 (431 + 48 = 479). Sprite 20 lands at (740 % 576, 1060 % 432) = (164, 196).
int SpriteY(int i) { return (i * 53) % (480 - 48); }

// A headless 640 x 480 5-6-5 display holding one source object of the size asked.
struct Display {
    // Brings up the headless platform, makes a popup window and stores it in
    // ovSystem::WindowHandle before Screen is called, then fills the source object and the back
    // buffer with fixed patterns.
    explicit Display(int width)
    {
        ovPlatform::Start("headless");
        ovPlatform::headless::SetRowPadding(0);
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "BENCHBLEND";
        RegisterClassA(&wc);
        ovSystem::WindowHandle = CreateWindowExA(0, "BENCHBLEND", "bench", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                                 nullptr, nullptr);
        ovDraw::FullScreen = 0;
        // The display counts as usable only when Screen returns 1.
        ok = ovDraw::Screen(640, 480, 2) == 1;
        object = ovDraw::CreateObject(width, Height(width), 2);
        // An object number of 0 counts as failure; on failure nothing is written and the run is
        // skipped.
        ok = ok && object != 0;
        if (!ok) return;
        Write(ovDraw::Objects[object].surface, width, Height(width), SourcePixel);
        Write(ovDraw::BackBuffer, 640, 480, BackPixel);
    }
    // Runs whether or not construction succeeded: the screen is released and the platform stopped
    // each time.
    ~Display()
    {
        ovDraw::ReleaseScreen();
        ovPlatform::Stop();
    }
    // Locks the whole surface and steps rows by lPitch, so any row padding is left untouched. Only
    // the first w pixels of each row get a value.
    static void Write(IDirectDrawSurface* s, int w, int h, std::uint16_t (*pixel)(int, int))
    {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(desc);
        s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch);
            for (int x = 0; x < w; ++x) row[x] = pixel(x, y);
        }
        s->Unlock(desc.lpSurface);
    }
    bool ok = false;
    int object = 0;
};

using Member = std::function<int(int x, int y, int object, int right, int bottom)>;

// The display is built and filled outside the timed loop, once per benchmark run. At /640 there is
// one draw at the origin; at /64 there are kSprites draws at the SpriteX/SpriteY places.
void RunMember(benchmark::State& state, const Member& member)
{
    const int width = static_cast<int>(state.range(0));
    const int height = Height(width);
    Display display(width);
    if (!display.ok) {
        // Leaves before the iteration loop, so nothing is timed.
        state.SkipWithError("no 16-bit display");
        return;
    }
    const int draws = width == 640 ? 1 : kSprites;
    for (auto _ : state) {
        for (int i = 0; i < draws; ++i) {
            const int x = width == 640 ? 0 : SpriteX(i);
            const int y = width == 640 ? 0 : SpriteY(i);
            // The effect's return value goes through DoNotOptimize so the call cannot be dropped.
            benchmark::DoNotOptimize(member(x, y, display.object, width, height));
        }
        // Makes all pending writes count as done, so each iteration's drawing is not merged or
        // removed.
        benchmark::ClobberMemory();
    }
    // Items are source pixels handed to the effect, 307 200 per iteration at either size.
    state.SetItemsProcessed(state.iterations() * draws * width * height);
}

void RegisterMembers()
{
    using namespace ovDraw;
    // Each lambda adapts one effect to the common Member signature, always passing the whole
    // object (0, 0, right, bottom) as the source rectangle. The fixed levels and colours are what
    // the effects blend with.
    const std::pair<const char*, Member> members[] = {
        {"PutHalf", [](int x, int y, int o, int r, int b) { return PutHalf(x, y, o, 0, 0, r, b); }},
        {"PutAlpha", [](int x, int y, int o, int r, int b) { return PutAlpha(x, y, 0.5f, o, 0, 0, r, b); }},
        {"PutAlphaRgb", [](int x, int y, int o, int r, int b) { return PutAlphaRgb(x, y, 0.3f, 0.5f, 0.7f, o, 0, 0, r, b); }},
        {"PutFade", [](int x, int y, int o, int r, int b) { return PutFade(x, y, 16, o, 0, 0, r, b); }},
        {"PutFadeRgb", [](int x, int y, int o, int r, int b) { return PutFadeRgb(x, y, 8, 16, 24, o, 0, 0, r, b); }},
        {"PutAdd", [](int x, int y, int o, int r, int b) { return PutAdd(x, y, o, 0, 0, r, b); }},
        {"PutAddLevel", [](int x, int y, int o, int r, int b) { return PutAddLevel(x, y, 0.5f, o, 0, 0, r, b); }},
        {"PutSubtract", [](int x, int y, int o, int r, int b) { return PutSubtract(x, y, o, 0, 0, r, b); }},
        {"PutMask", [](int x, int y, int o, int r, int b) { return PutMask(x, y, 1, 0, 1, o, 0, 0, r, b); }},
        {"PutBright", [](int x, int y, int o, int r, int b) { return PutBright(x, y, 0.6f, o, 0, 0, r, b); }},
        {"PutBrightRgb", [](int x, int y, int o, int r, int b) { return PutBrightRgb(x, y, 0.4f, 0.6f, 0.8f, o, 0, 0, r, b); }},
        {"PutDark", [](int x, int y, int o, int r, int b) { return PutDark(x, y, 20, o, 0, 0, r, b); }},
        {"PutDarkRgb", [](int x, int y, int o, int r, int b) { return PutDarkRgb(x, y, 10, 20, 30, o, 0, 0, r, b); }},
        {"PutGrey", [](int x, int y, int o, int r, int b) { return PutGrey(x, y, o, 0, 0, r, b); }},
    };
    // Registered as Blend_<name> with the arguments 640 and 64. The lambda takes its own copy of
    // the std::function, so it outlives this local array.
    for (const auto& [name, member] : members) {
        benchmark::RegisterBenchmark((std::string("Blend_") + name).c_str(),
                                     [member = member](benchmark::State& state) { RunMember(state, member); })
            ->Arg(640)
            ->Arg(64);
    }
}

// ---- anchors ---------------------------------------------------------------------

struct PixmanPair {
    // Fills plain vectors with the same source and back patterns, then wraps them as r5g6b5
    // images. The stride is given in bytes (width × 2).
    explicit PixmanPair(int width)
        : w(width), h(Height(width)), srcBits(static_cast<std::size_t>(w) * h), dstBits(640 * 480)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) srcBits[static_cast<std::size_t>(y) * w + x] = SourcePixel(x, y);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) dstBits[static_cast<std::size_t>(y) * 640 + x] = BackPixel(x, y);
        src = pixman_image_create_bits(PIXMAN_r5g6b5, w, h, reinterpret_cast<std::uint32_t*>(srcBits.data()), w * 2);
        dst = pixman_image_create_bits(PIXMAN_r5g6b5, 640, 480, reinterpret_cast<std::uint32_t*>(dstBits.data()),
                                       640 * 2);
        // Alpha 0x8000 of 0xFFFF is the half-strength solid mask used by the OVER case.
        const pixman_color_t half{0, 0, 0, 0x8000};
        mask = pixman_image_create_solid_fill(&half);
    }
    // The images only borrow the vectors' storage. The vectors are destroyed after this body, so
    // they outlive every unref.
    ~PixmanPair()
    {
        pixman_image_unref(src);
        pixman_image_unref(dst);
        pixman_image_unref(mask);
    }
    int w, h;
    std::vector<std::uint16_t> srcBits, dstBits;
    pixman_image_t* src;
    pixman_image_t* dst;
    pixman_image_t* mask;
};

// Uses the same sizes, placements and item count as RunMember. ADD gets no mask; OVER gets the
// half-alpha solid.
void RunPixman(benchmark::State& state, pixman_op_t op, bool halfMask)
{
    const int width = static_cast<int>(state.range(0));
    PixmanPair p(width);
    const int draws = width == 640 ? 1 : kSprites;
    for (auto _ : state) {
        for (int i = 0; i < draws; ++i) {
            const int x = width == 640 ? 0 : SpriteX(i);
            const int y = width == 640 ? 0 : SpriteY(i);
            // Source and mask start at (0, 0); the destination is the sprite's place, and the
            // whole source is composited.
            pixman_image_composite32(op, p.src, halfMask ? p.mask : nullptr, p.dst, 0, 0, 0, 0, x, y, p.w, p.h);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * draws * p.w * p.h);
}

void Pixman_Add(benchmark::State& state) { RunPixman(state, PIXMAN_OP_ADD, false); }
BENCHMARK(Pixman_Add)->Arg(640)->Arg(64);

void Pixman_OverHalfMask(benchmark::State& state) { RunPixman(state, PIXMAN_OP_OVER, true); }
BENCHMARK(Pixman_OverHalfMask)->Arg(640)->Arg(64);

// SDL's blend mode with a surface alpha of 128 out of 255 gives the 50% blend. Both surfaces are
// filled row by row through their pitch with the same patterns as the engine's.
void Sdl_AlphaMod(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = Height(width);
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, width, height, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 16, SDL_PIXELFORMAT_RGB565);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(src->pixels) + y * src->pitch);
        for (int x = 0; x < width; ++x) row[x] = SourcePixel(x, y);
    }
    for (int y = 0; y < 480; ++y) {
        auto* row = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(dst->pixels) + y * dst->pitch);
        for (int x = 0; x < 640; ++x) row[x] = BackPixel(x, y);
    }
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(src, 128);
    const int draws = width == 640 ? 1 : kSprites;
    for (auto _ : state) {
        for (int i = 0; i < draws; ++i) {
            // Built anew each draw because SDL_BlitSurface writes the clipped rectangle back into
            // it.
            SDL_Rect at{width == 640 ? 0 : SpriteX(i), width == 640 ? 0 : SpriteY(i), width, height};
            benchmark::DoNotOptimize(SDL_BlitSurface(src, nullptr, dst, &at));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * draws * width * height);
    // The surfaces are freed only after timing and the item count.
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}
BENCHMARK(Sdl_AlphaMod)->Arg(640)->Arg(64);

// memcpy of the same bytes: each source row into the display's row.
void Memcpy(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = Height(width);
    // The source holds a constant, because only byte movement is measured; the destination stands
    // for the 640-pixel-wide display.
    std::vector<std::uint16_t> src(static_cast<std::size_t>(width) * height, 0x1234), dst(640 * 480);
    const int draws = width == 640 ? 1 : kSprites;
    for (auto _ : state) {
        for (int i = 0; i < draws; ++i) {
            const int x = width == 640 ? 0 : SpriteX(i);
            const int y = width == 640 ? 0 : SpriteY(i);
            for (int row = 0; row < height; ++row) {
                // Copies row by row into the display row y + row at column x: width × 2 bytes per
                // row.
                std::memcpy(&dst[static_cast<std::size_t>(y + row) * 640 + x],
                            &src[static_cast<std::size_t>(row) * width], static_cast<std::size_t>(width) * 2);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * draws * width * height);
}
BENCHMARK(Memcpy)->Arg(640)->Arg(64);

}  // namespace

int main(int argc, char** argv)
{
    // Registers the blend cases before the flags are parsed, so filters can select them.
    RegisterMembers();
    benchmark::Initialize(&argc, argv);
    // Leftover, unrecognised arguments end the program with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
