// benchmarks/bench_frame.cpp - one frame of an effects-heavy scene on a
// windowed 640 x 480 5-6-5 headless display, beside memcpy of the same
// screen: how much of a 60 Hz frame (16.7 ms) such a scene costs.
//
// The frame: Clear; 100 keyed 64 x 48 sprites; a full-screen PutAlpha of a
// 640 x 480 image; PutGlow of a 160 x 120 sprite in all eight directions
// (the source drawn too); BlurRise over 320 x 240; Rotate and RotateZoom of
// a 128 x 128 sprite; two lines of SmoothText (the standard Gothic face at
// 12 pixels); Flip without the refresh wait.

#include "draw/draw.h"
#include "draw/objects.h"
#include "draw/text/text.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "sound/sound.h"
#include "system/system.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kW = 640, kH = 480;

// 風が鳴るたびに短冊が揺れ、 / 小さな願いごとが夏の空へ (two lines of 10 and 12 characters, Shift-JIS)
constexpr char kLine1[] = "\x95\x97\x82\xAA\x96\xC2\x82\xE9\x82\xBD\x82\xD1\x82\xC9\x92Z\x8D\xFB\x82\xAA\x97h\x82\xEA\x81" "A";
constexpr char kLine2[] = "\x8F\xAC\x82\xB3\x82\xC8\x8A\xE8\x82\xA2\x82\xB2\x82\xC6\x82\xAA\x89\xC4\x82\xCC\x8B\xF3\x82\xD6";

struct Scene {
    bool ok = false;
    int sprite = 0, image = 0, glow = 0, turn = 0;

    Scene()
    {
        if (!ovPlatform::Start("headless")) return;
        ovSystem::detail::StaticInitialise();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "BENCHFRAME";
        RegisterClassA(&wc);
        ovSystem::WindowHandle =
            CreateWindowExA(0, "BENCHFRAME", "bench", WS_POPUP, 0, 0, kW, kH, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(ovSystem::WindowHandle, SW_SHOW);
        ovDraw::FullScreen = 0;
        ovPlatform::headless::SetDesktopDepth(16);
        if (ovDraw::Screen(kW, kH, 1) != 1) return;
        ovDraw::SetVSync(0);
        std::mt19937 rng(11);
        sprite = Make(64, 48, rng);
        image = Make(kW, kH, rng);
        glow = Make(160, 120, rng);
        turn = Make(128, 128, rng);
        ovDraw::BeginBufferText(ovDraw::FACE_GOTHIC, 12);
        ovDraw::TextColor(RGB(255, 255, 255), RGB(0, 0, 0), 1);
        ok = sprite && image && glow && turn;
    }
    ~Scene()
    {
        ovDraw::EndBufferText();
        ovDraw::detail::ReleaseFontDescription();
        ovSound::Close();
        ovDraw::ReleaseScreen();
        ovPlatform::Stop();
    }
    // An object of random pixels, about one in four 0 (transparent, the key).
    static int Make(int w, int h, std::mt19937& rng)
    {
        const int object = ovDraw::CreateObject(w, h, 2);
        if (object == 0) return 0;
        IDirectDrawSurface* s = ovDraw::Objects[object].surface;
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(desc);
        s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch);
            for (int x = 0; x < w; ++x) row[x] = (rng() & 3) == 0 ? 0 : static_cast<std::uint16_t>(rng() | 1);
        }
        s->Unlock(nullptr);
        return object;
    }

    void Frame() const
    {
        using namespace ovDraw;
        Clear();
        for (int i = 0; i < 100; ++i) Put((i * 37) % (kW - 64), (i * 23) % (kH - 48), sprite, 0, 0, 64, 48);
        PutAlpha(0, 0, 0.5f, image, 0, 0, kW, kH);
        PutGlow(240, 180, 1, 1, 1, 0xFF, 1, glow, 0, 0, 160, 120);
        BlurRise(160, 120, 320, 240);
        Rotate(40, 300, 168, 428, 30, turn, 0, 0, 128, 128);
        RotateZoom(470, 300, 598, 428, 30, 1.5f, turn, 0, 0, 128, 128);
        SmoothText(20, 20, 620, 40, kLine1, 0);
        SmoothText(20, 44, 620, 64, kLine2, 0);
        Flip();
    }
};

void BM_EffectsFrame(benchmark::State& state)
{
    Scene scene;
    if (!scene.ok) {
        state.SkipWithError("no 16-bit display");
        return;
    }
    for (auto _ : state) {
        scene.Frame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EffectsFrame);

// As many memcpy calls of the 640 x 480 16-bit screen as the frame draws
// full-screen layers: one.
void BM_MemcpyScreen(benchmark::State& state)
{
    static std::vector<std::uint8_t> a(kW * kH * 2, 1), b(kW * kH * 2, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(a.size()));
}
BENCHMARK(BM_MemcpyScreen);

}  // namespace

BENCHMARK_MAIN();
