// benchmarks/bench_draw.cpp - the everyday drawing calls beside their anchors.
//
// The engine runs on the headless backend with a windowed 640 x 480 5-6-5
// display (rows padded past the width, as on the headless desktop). Each
// engine case is timed beside the SDL2 call that does the same work on RGB565
// surfaces of the same sizes, and the full-surface copies and fills beside
// memcpy and memset of the same bytes. Ratios go to docs/PERFORMANCE.md.

#include "draw/draw.h"
#include "input/input.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "system/system.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kW = 640;
constexpr int kH = 480;

// Keyed images: about one pixel in four is the black key.
std::uint16_t SpritePixel(std::mt19937& rng)
{
    // OR-ing in 1 makes every kept pixel odd, so it never equals the black key 0. A second draw
    // then turns about one pixel in four into the key.
    const auto v = static_cast<std::uint16_t>(rng() | 1);
    return (rng() & 3) == 0 ? 0 : v;
}

// Built once, on the first call to E(). That happens before each benchmark's timing loop, so setup
// is never timed.
struct Engine {
    int sprite = 0;  // 64 x 48 keyed
    int image = 0;   // 640 x 480 keyed
    int strip = 0;   // 36 x 36: two 18 x 36 cells, like the toy's strip

    // Starts the headless platform, creates a popup window and hands it to the engine, then opens
    // a 640 × 480 screen. The sprite, image and strip are filled in that order from seed 5.
    Engine()
    {
        ovPlatform::Start("headless");
        ovSystem::detail::StaticInitialise();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "BENCH";
        RegisterClassA(&wc);
        HWND window = CreateWindowExA(0, "BENCH", "bench", WS_POPUP, 0, 0, kW, kH, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(window, SW_SHOW);
        ovSystem::WindowHandle = window;
        ovDraw::FullScreen = 0;
        ovDraw::Screen(kW, kH, 1);
        std::mt19937 rng(5);
        sprite = Make(64, 48, rng);
        image = Make(kW, kH, rng);
        strip = Make(36, 36, rng);
    }

    // Creates the object, then locks its surface and fills it row by row through lPitch, so row
    // padding is skipped.
    static int Make(int w, int h, std::mt19937& rng)
    {
        const int object = ovDraw::CreateObject(w, h, 2);
        IDirectDrawSurface* s = ovDraw::Objects[object].surface;
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(desc);
        s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch);
            for (int x = 0; x < w; ++x) row[x] = SpritePixel(rng);
        }
        s->Unlock(nullptr);
        return object;
    }
};

// A function-local static, so the engine is built on the first call only.
Engine& E()
{
    static Engine engine;
    return engine;
}

struct Sdl {
    SDL_Surface* screen;
    SDL_Surface* sprite;
    SDL_Surface* image;
    SDL_Surface* strip;
    SDL_Surface* toy;  // 180 x 360 target of the scaled blit

    // Fills sprite, image and strip in the same order, sizes and row-major sequence from seed 5 as
    // Engine. The SDL surfaces therefore hold the same pixels as the engine's objects.
    Sdl()
    {
        SDL_Init(0);
        screen = New(kW, kH);
        sprite = New(64, 48);
        image = New(kW, kH);
        strip = New(36, 36);
        toy = New(180, 360);
        std::mt19937 rng(5);
        for (SDL_Surface* s : {sprite, image, strip}) {
            for (int y = 0; y < s->h; ++y) {
                auto* row = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
                for (int x = 0; x < s->w; ++x) row[x] = SpritePixel(rng);
            }
        }
    }

    static SDL_Surface* New(int w, int h) { return SDL_CreateRGBSurfaceWithFormat(0, w, h, 16, SDL_PIXELFORMAT_RGB565); }

    // The surfaces are shared between benchmarks, so each case sets the key state it needs before
    // timing.
    static void Key(SDL_Surface* s, bool on) { SDL_SetColorKey(s, on ? SDL_TRUE : SDL_FALSE, 0); }
};

Sdl& S()
{
    static Sdl sdl;
    return sdl;
}

// * * * Keyed 64 x 48 sprite, 100 times * * *

void Engine_PutSprite100(benchmark::State& state)
{
    Engine& e = E();
    for (auto _ : state) {
        // Places are (i × 37) % 576 and (i × 23) % 432, which keep every 64 × 48 sprite inside the
        // display.
        for (int i = 0; i < 100; ++i) ovDraw::Put((i * 37) % (kW - 64), (i * 23) % (kH - 48), e.sprite, 0, 0, 64, 48);
    }
    state.SetItemsProcessed(state.iterations() * 100 * 64 * 48);
}
BENCHMARK(Engine_PutSprite100);

void Sdl_BlitKeyedSprite100(benchmark::State& state)
{
    Sdl& s = S();
    Sdl::Key(s.sprite, true);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            SDL_Rect d{(i * 37) % (kW - 64), (i * 23) % (kH - 48), 64, 48};
            SDL_BlitSurface(s.sprite, nullptr, s.screen, &d);
        }
    }
    state.SetItemsProcessed(state.iterations() * 100 * 64 * 48);
}
BENCHMARK(Sdl_BlitKeyedSprite100);

// * * * Full 640 x 480 image: keyed, plain * * *

void Engine_PutFull(benchmark::State& state)
{
    Engine& e = E();
    for (auto _ : state) ovDraw::Put(0, 0, e.image, 0, 0, kW, kH);
    // 640 × 480 × 2 = 614 400 bytes per iteration.
    state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK(Engine_PutFull);

void Sdl_BlitKeyedFull(benchmark::State& state)
{
    Sdl& s = S();
    Sdl::Key(s.image, true);
    for (auto _ : state) SDL_BlitSurface(s.image, nullptr, s.screen, nullptr);
    state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK(Sdl_BlitKeyedFull);

void Engine_PutSolidFull(benchmark::State& state)
{
    Engine& e = E();
    for (auto _ : state) ovDraw::PutSolid(0, 0, e.image, 0, 0, kW, kH);
    state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK(Engine_PutSolidFull);

void Sdl_BlitFull(benchmark::State& state)
{
    Sdl& s = S();
    Sdl::Key(s.image, false);
    for (auto _ : state) SDL_BlitSurface(s.image, nullptr, s.screen, nullptr);
    state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK(Sdl_BlitFull);

void Anchor_MemcpyFull(benchmark::State& state)
{
    // The static buffers are allocated once and reused across runs; ClobberMemory keeps the copy
    // from being dropped.
    static std::vector<std::uint16_t> a(kW * kH, 1), b(kW * kH, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 2);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK(Anchor_MemcpyFull);

// * * * Fill * * *

void Engine_Clear(benchmark::State& state)
{
    // Called only so the display exists before Clear is timed.
    E();
    for (auto _ : state) ovDraw::Clear();
    state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK(Engine_Clear);

void Sdl_FillRect(benchmark::State& state)
{
    Sdl& s = S();
    for (auto _ : state) SDL_FillRect(s.screen, nullptr, 0);
    state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK(Sdl_FillRect);

void Anchor_MemsetFull(benchmark::State& state)
{
    static std::vector<std::uint16_t> a(kW * kH, 1);
    for (auto _ : state) {
        std::memset(a.data(), 0, a.size() * 2);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK(Anchor_MemsetFull);

// * * * The toy's stretch: 18 x 36 onto 180 x 360 * * *

void Engine_StretchToy(benchmark::State& state)
{
    Engine& e = E();
    // The argument chooses the engine's path, named in the label: 1 for the device blit, 0 for the
    // GDI + Put path. The flag stays set after the case ends.
    ovDraw::StretchCapable = static_cast<int>(state.range(0));
    // Source columns 18 to 36 are the strip's second cell, stretched tenfold to 180 × 360.
    for (auto _ : state) ovDraw::Stretch(0, 0, e.strip, 18, 0, 36, 36, 180, 360);
    state.SetLabel(state.range(0) ? "device blit" : "GDI + Put");
}
BENCHMARK(Engine_StretchToy)->Arg(1)->Arg(0);

void Sdl_BlitScaledToy(benchmark::State& state)
{
    Sdl& s = S();
    Sdl::Key(s.strip, true);
    // The same second cell as the engine case: x 18, width 18, full height 36.
    SDL_Rect src{18, 0, 18, 36};
    for (auto _ : state) {
        // Rebuilt each iteration because the blit may write the clipped rectangle back.
        SDL_Rect d{0, 0, 180, 360};
        SDL_BlitScaled(s.strip, &src, s.toy, &d);
    }
}
BENCHMARK(Sdl_BlitScaledToy);

// The same strip without a key: SDL's fastest scaled blit.
void Sdl_BlitScaledToyUnkeyed(benchmark::State& state)
{
    Sdl& s = S();
    Sdl::Key(s.strip, false);
    SDL_Rect src{18, 0, 18, 36};
    for (auto _ : state) {
        SDL_Rect d{0, 0, 180, 360};
        SDL_BlitScaled(s.strip, &src, s.toy, &d);
    }
}
BENCHMARK(Sdl_BlitScaledToyUnkeyed);

// * * * Software routines * * *

void Engine_PutMirrorFull(benchmark::State& state)
{
    Engine& e = E();
    // The argument, 0 or 3, is passed straight through as PutMirror's third parameter.
    for (auto _ : state) ovDraw::PutMirror(0, 0, static_cast<int>(state.range(0)), e.image, 0, 0, kW, kH);
    state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK(Engine_PutMirrorFull)->Arg(0)->Arg(3);

void Engine_PutWave480(benchmark::State& state)
{
    Engine& e = E();
    // Fixed at 16 ms before timing, so every run starts from the same frame time.
    ovSystem::FrameDelta = 0.016f;
    for (auto _ : state) ovDraw::PutWave(0, 0, 8, 2, 90.0f, e.image, 0, 0, kW, kH, 0);
    state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK(Engine_PutWave480);

// * * * GDI polygons * * *

// 100 000 points at random over the display, filled with the hatch and its
// background: every row is crossed by tens of thousands of edges.
void Engine_Poly100000(benchmark::State& state)
{
    E();
    std::mt19937 rng(9);
    std::vector<POINT> points(100000);
    // A fixed seed gives the same 100 000 points on every run, all inside 640 × 480.
    for (POINT& p : points) p = POINT{static_cast<int>(rng() % kW), static_cast<int>(rng() % kH)};
    for (auto _ : state) ovDraw::Poly(points.data(), static_cast<int>(points.size()), RGB(255, 0, 0), RGB(0, 0, 255), 1, 1);
    // Items are polygon points, not pixels.
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(points.size()));
}
BENCHMARK(Engine_Poly100000)->Unit(benchmark::kMillisecond);

// 1 000 points at random with the widest pen: each edge's pen covers the display.
void Engine_Poly1000WidestPen(benchmark::State& state)
{
    E();
    std::mt19937 rng(10);
    std::vector<POINT> points(1000);
    for (POINT& p : points) p = POINT{static_cast<int>(rng() % kW), static_cast<int>(rng() % kH)};
    for (auto _ : state)
        ovDraw::Poly(points.data(), static_cast<int>(points.size()), RGB(255, 0, 0), RGB(0, 0, 255),
                     ovDraw::MAX_PEN_WIDTH, 1);
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(points.size()));
}
BENCHMARK(Engine_Poly1000WidestPen)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which parses the flags and runs every registered benchmark.
BENCHMARK_MAIN();
