// benchmarks/bench_warp.cpp - the positional blend effects, the rotations,
// the ripple, the warp and the back-buffer filters on a 640 x 480 5-6-5 display, beside pixman's
// transformed composite (a rotation matrix, nearest filter), SDL's software
// renderer turning a texture (SDL_RenderCopyEx), SDL2_gfx's rotozoomSurface
// and memcpy of the same bytes.
// Each draws one 640 x 480 source over the whole display; a quarter of the
// source pixels are 0 (transparent).

#include "draw/draw.h"
#include "draw/objects.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "system/system.h"

#include <SDL.h>
#include <SDL2_rotozoom.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kW = 640, kH = 480;
constexpr int kAngle = 30;  // degrees, for every rotation

// Every fourth pixel on each diagonal is 0, the transparent key, so a quarter of the source is 0:
// (0,0) gives 0 and (1,0) gives 31 + 0x0841. Any other pixel is at least 0x0841 and at most 639 *
// 31 + 479 * 7 + 0x0841 = 25275, so it is never 0 and needs no wrap to fit 16 bits.
std::uint16_t SourcePixel(int x, int y)
{
    return ((x + y) % 4) ? static_cast<std::uint16_t>(x * 31 + y * 7 + 0x0841) : 0;
}

// For y of 32 or more, y * 2048 passes 65535 and the cast wraps it modulo 65536: row 32 adds the
// same as row 0.
std::uint16_t BackPixel(int x, int y) { return static_cast<std::uint16_t>(x * 5 + y * 2048 + 0x1234); }

// Holds one headless 640 x 480 display and one 640 x 480 object. The constructor fills the object
// with SourcePixel and the back buffer with BackPixel before any timing starts.
struct Display {
    Display()
    {
        ovPlatform::Start("headless");
        ovPlatform::headless::SetRowPadding(0);
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "BENCHWARP";
        RegisterClassA(&wc);
        ovSystem::WindowHandle =
            CreateWindowExA(0, "BENCHWARP", "bench", WS_POPUP, 0, 0, kW, kH, nullptr, nullptr, nullptr, nullptr);
        ovDraw::FullScreen = 0;
        // The display counts as ready only when Screen returns exactly 1.
        ok = ovDraw::Screen(kW, kH, 2) == 1;
        // The object is created even when the screen failed; ok then stays false.
        object = ovDraw::CreateObject(kW, kH, 2);
        ok = ok && object != 0;
        // On failure the surfaces are left unwritten, but the destructor still releases the screen
        // and stops the platform.
        if (!ok) return;
        Write(ovDraw::Objects[object].surface, SourcePixel);
        Write(ovDraw::BackBuffer, BackPixel);
    }
    ~Display()
    {
        ovDraw::ReleaseScreen();
        ovPlatform::Stop();
    }
    // Writes kW x kH pixels whatever the surface's own size, so both surfaces must be at least 640
    // x 480. Each row starts lPitch bytes after the last, not kW * 2, so rows wider than the image
    // are handled.
    static void Write(IDirectDrawSurface* s, std::uint16_t (*pixel)(int, int))
    {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(desc);
        s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
        for (int y = 0; y < kH; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch);
            for (int x = 0; x < kW; ++x) row[x] = pixel(x, y);
        }
        s->Unlock(desc.lpSurface);
    }
    bool ok = false;
    int object = 0;
};

using Operation = std::function<int(int object)>;

// A new Display for each benchmark run restarts the source and back buffer from the same pixels.
// Within a run the iterations keep drawing over the same back buffer, so in-place filters work on
// their own earlier output.
void RunOperation(benchmark::State& state, const Operation& operation)
{
    Display display;
    if (!display.ok) {
        state.SkipWithError("no 16-bit display");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(operation(display.object));
        benchmark::ClobberMemory();
    }
    // Counts every display pixel per call, 640 * 480 = 307200, whatever the operation touches.
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

void RegisterOperations()
{
    using namespace ovDraw;
    // Each entry names a benchmark and draws the whole source object over the whole display; the
    // int passed in is the object number.
    const std::pair<const char*, Operation> operations[] = {
        {"PutAlphaRamp", [](int o) { return PutAlphaRamp(0, 0, 0.0f, 0.2f, 0.4f, 0, 100, 4, o, 0, 0, kW, kH); }},
        {"PutFadeRamp", [](int o) { return PutFadeRamp(0, 0, 0, 8, 16, 1, 50, 3, o, 0, 0, kW, kH); }},
        {"PutSmooth", [](int o) { return PutSmooth(0, 0, o, 0, 0, kW, kH); }},
        {"PutBlur2", [](int o) { return PutBlur(0, 0, 2, o, 0, 0, kW, kH); }},
        {"PutBlur9", [](int o) { return PutBlur(0, 0, 9, o, 0, 0, kW, kH); }},
        {"PutDisplace", [](int o) { return PutDisplace(0, 0, 0.5f, o, 0, 0, kW, kH); }},
        {"PutSmear", [](int o) { return PutSmear(0, 0, 1, 320, o, 0, 0, kW, kH); }},
        {"PutGlow", [](int o) { return PutGlow(0, 0, 2, 2, 2, 0xFF, 1, o, 0, 0, kW, kH); }},
        {"Rotate", [](int o) { return Rotate(0, 0, kW, kH, kAngle, o, 0, 0, kW, kH); }},
        {"RotateTile", [](int o) { return RotateTile(0, 0, kW, kH, kAngle, o, 0, 0, kW, kH); }},
        {"RotateZoom", [](int o) { return RotateZoom(0, 0, kW, kH, kAngle, 1.5f, o, 0, 0, kW, kH); }},
        {"RotateZoomTile", [](int o) { return RotateZoomTile(0, 0, kW, kH, kAngle, 1.5f, o, 0, 0, kW, kH); }},
        {"RotatePlane",
         [](int o) { return RotatePlane(0, 0, kW, kH, kAngle, 0.5f, 0.002f, 0.5f, 0.002f, 1, 0.8f, 0.6f, o, 0, 0, kW, kH); }},
        {"PutRipple", [](int o) { return PutRipple(0, 0, 8, 12, 1, 1.0f, 0.0f, o, 0, 0, kW, kH); }},
        {"PutWarp", [](int o) { return PutWarp(0, 0, 17, 33, o); }},
    };
    // The back-buffer filters work on the whole 640 x 480 back buffer in place.
    const std::pair<const char*, Operation> filters[] = {
        {"BlurRise", [](int) { return BlurRise(0, 0, kW, kH - 1); }},
        {"BlurRiseFade", [](int) { return BlurRiseFade(1, 0, 1, 0, 0, kW, kH - 1); }},
        {"Blur", [](int) { return Blur(0, 0, kW, kH); }},
        {"BlurFade", [](int) { return BlurFade(1, 1, 0, 0, 0, kW, kH); }},
        {"Zoom2", [](int) { return Zoom2(0, 0, kW / 2, kH / 2, 0); }},
        {"Zoom4", [](int) { return Zoom4(0, 0, kW / 4, kH / 4, 1); }},
        {"Mosaic", [](int) { return Mosaic(kW / 2, kH / 2, 400, 8); }},
        {"Noise", [](int) { return Noise(1, 0, 0, kW, kH); }},
        {"NoiseRgb", [](int) { return NoiseRgb(1, 0, 1, 1, 0, 0, kW, kH); }},
    };
    // Filters are registered first, so they run before the Warp_ benchmarks. The operation is
    // captured by copy because the local arrays end when this function returns, long before the
    // benchmark runs.
    for (const auto& [name, operation] : filters) {
        benchmark::RegisterBenchmark((std::string("Filter_") + name).c_str(),
                                     [operation = operation](benchmark::State& state) { RunOperation(state, operation); });
    }
    for (const auto& [name, operation] : operations) {
        benchmark::RegisterBenchmark((std::string("Warp_") + name).c_str(),
                                     [operation = operation](benchmark::State& state) {
                                         // The warp map is built at the start of each Warp_ run,
                                         // before RunOperation starts the display, for every
                                         // operation in the list and not just PutWarp.
                                         ovDraw::MakeWarpMap(256, 256, kW, kH, -1, -1, -1, 0, 0, 0);
                                         RunOperation(state, operation);
                                     });
    }
}

// ---- anchors ---------------------------------------------------------------------

void Pixman_RotateNearest(benchmark::State& state)
{
    std::vector<std::uint16_t> srcBits(kW * kH), dstBits(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            srcBits[y * kW + x] = SourcePixel(x, y);
            dstBits[y * kW + x] = BackPixel(x, y);
        }
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH, reinterpret_cast<std::uint32_t*>(srcBits.data()), kW * 2);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH, reinterpret_cast<std::uint32_t*>(dstBits.data()), kW * 2);
    // Turn about the centre: translate, rotate, translate back.
    pixman_transform_t t;
    // Degrees to radians: 30 degrees is about 0.5236, so cos is about 0.866 and sin is 0.5 before
    // conversion to pixman's fixed point.
    const double a = kAngle * 3.14159265358979323846 / 180.0;
    pixman_transform_init_translate(&t, pixman_double_to_fixed(-kW / 2.0), pixman_double_to_fixed(-kH / 2.0));
    pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(a)), pixman_double_to_fixed(std::sin(a)));
    pixman_transform_translate(&t, nullptr, pixman_double_to_fixed(kW / 2.0), pixman_double_to_fixed(kH / 2.0));
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state) {
        // PIXMAN_OP_SRC replaces destination pixels outright, so the 0 source pixels are written
        // as 0 rather than skipped.
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}
BENCHMARK(Pixman_RotateNearest);

void Sdl_RenderCopyEx(benchmark::State& state)
{
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 16, SDL_PIXELFORMAT_RGB565);
    for (int y = 0; y < kH; ++y) {
        auto* row = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(src->pixels) + y * src->pitch);
        for (int x = 0; x < kW; ++x) row[x] = SourcePixel(x, y);
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(dst);
    SDL_Texture* texture = renderer != nullptr ? SDL_CreateTextureFromSurface(renderer, src) : nullptr;
    if (texture == nullptr) {
        state.SkipWithError("no software renderer");
    } else {
        for (auto _ : state) {
            // Null rectangles stretch the whole texture over the whole target. The angle is passed
            // negated, so SDL turns by -30 degrees.
            benchmark::DoNotOptimize(SDL_RenderCopyEx(renderer, texture, nullptr, nullptr, -kAngle, nullptr, SDL_FLIP_NONE));
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kW * kH);
    }
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}
BENCHMARK(Sdl_RenderCopyEx);

// SDL2_gfx turning and scaling the part of the same source that the engine's
// RotateZoom shows on its 640 x 480 rectangle at zoom 1.5 (428 x 320), by the
// same angle and zoom without smoothing, from a 32-bit surface (its own
// format: a 16-bit one would be converted on every call). Each call makes a
// new surface of the turned and scaled bounding box, which is freed again.
void Gfx_RotozoomSurface(benchmark::State& state)
{
    // About the display divided by the zoom: 640 / 1.5 is about 427 and 480 / 1.5 is 320.
    constexpr int kSw = 428, kSh = 320;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, kSw, kSh, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < kSh; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(src->pixels) + y * src->pitch);
        for (int x = 0; x < kSw; ++x) {
            // The offsets centre the crop in the 640 x 480 source: (640 - 428) / 2 = 106 and (480
            // - 320) / 2 = 80.
            const std::uint16_t p = SourcePixel(x + 106, y + 80);
            // Widens 5-6-5 to opaque 8-8-8-8 by moving each field to the top of its byte: 0xF800
            // becomes 0xFFF80000. The key 0 stays 0, fully transparent.
            row[x] = p == 0 ? 0 : 0xFF000000u | ((p & 0xF800u) << 8) | ((p & 0x07E0u) << 5) | ((p & 0x001Fu) << 3);
        }
    }
    std::int64_t pixels = 0;
    for (auto _ : state) {
        // Allocates a new surface on every call, so the allocation and the free are part of the
        // timed cost.
        SDL_Surface* out = rotozoomSurface(src, kAngle, 1.5, SMOOTHING_OFF);
        if (out == nullptr) {
            state.SkipWithError("rotozoomSurface failed");
            break;
        }
        // Only the last iteration's size is kept for the counter; it is the same for every call
        // with the same source, angle and zoom.
        pixels = static_cast<std::int64_t>(out->w) * out->h;
        SDL_FreeSurface(out);
    }
    state.counters["output_pixels"] = static_cast<double>(pixels);
    SDL_FreeSurface(src);
}
BENCHMARK(Gfx_RotozoomSurface);

void Memcpy(benchmark::State& state)
{
    // Copies row by row, 1280 bytes at a time, the way the display's rows are laid out: 480 rows
    // make 614400 bytes a call.
    std::vector<std::uint16_t> src(kW * kH, 0x1234), dst(kW * kH);
    for (auto _ : state) {
        for (int row = 0; row < kH; ++row)
            std::memcpy(&dst[static_cast<std::size_t>(row) * kW], &src[static_cast<std::size_t>(row) * kW], kW * 2);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(Memcpy);

}  // namespace

// A hand-written main is needed because the Warp_ and Filter_ benchmarks are registered at run
// time, before the flags are read and the benchmarks run.
int main(int argc, char** argv)
{
    RegisterOperations();
    benchmark::Initialize(&argc, argv);
    // Any command-line argument the library does not recognise ends the program with status 1
    // before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
