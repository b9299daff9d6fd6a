// benchmarks/bench_textlayout.cpp - the engine's anti-aliased layout and the
// per-frame reveal, beside SDL2_ttf's wrapped anti-aliased text.
//
// Engine: ovDraw::SmoothText of a 40-character Japanese line in the standard
// Gothic face at 12 pixels (a 24-pixel font in the font buffer), wrapped at
// the 180-pixel width of a headless 16-bit display; it clears the Font
// object and the buffer, draws each segment at double size, reduces it 2:1
// with coverage and copies the box to the back buffer. ovDraw::RevealText
// per frame: the same text composed once, then each frame copies every
// character's box (the last frame before the whole box, the most boxes a
// frame ever copies). Anchor: TTF_RenderUTF8_Blended_Wrapped of the same
// text (UTF-8) with the same face file at the same pixel size, wrapped at
// 180 pixels, blitted (alpha-blended) onto a 180 x 360 5-6-5 surface.
//
// The layout's settings on the same line: FlowText (text open on the back
// buffer, 12 pixels) with the engine's rules and with the rules of Japanese
// typesetting, compared with each other; SmoothText typeset beside
// SmoothText; SmoothText's sharp mode (and sharp and typeset) beside
// SDL2_ttf.

#include "draw/draw.h"
#include "draw/objects.h"
#include "draw/text/text.h"
#include "platform/core/font_raster.h"
#include "platform/core/sjis.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "sound/sound.h"
#include "system/system.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

// 風が鳴るたびに短冊が揺れ、小さな願いごとが夏の空へ静かに流れてゆく。運勢を引こう (40 characters)
constexpr char kLine[] = "\x95\x97\x82\xAA\x96\xC2\x82\xE9\x82\xBD\x82\xD1\x82\xC9\x92Z\x8D\xFB\x82\xAA\x97h\x82\xEA\x81" "A\x8F\xAC\x82\xB3\x82\xC8\x8A\xE8\x82\xA2\x82\xB2\x82\xC6\x82\xAA\x89\xC4\x82\xCC\x8B\xF3\x82\xD6\x90\xC3\x82\xA9\x82\xC9\x97\xAC\x82\xEA\x82\xC4\x82\xE4\x82\xAD\x81" "B\x89^\x90\xA8\x82\xF0\x88\xF8\x82\xB1\x82\xA4";
constexpr char kStandardGothic[] = "\x95W\x8F\x80\x83S\x83V\x83" "b\x83N";  // 標準ゴシック
constexpr int kSize = 12;
constexpr int kWrap = 180;

// Which way a benchmark lays the line out.
enum class Way { Flow, Smooth };

bool StartDisplay(Way way = Way::Smooth, int rules = ovDraw::TEXT_RULES_ENGINE, int mode = ovDraw::SMOOTH_REDUCED)
{
    if (!ovPlatform::Start("headless")) return false;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "BENCHLAYOUT";
    RegisterClassA(&wc);
    ovSystem::WindowHandle =
        CreateWindowExA(0, "BENCHLAYOUT", "bench", WS_POPUP, 0, 0, 180, 360, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(ovSystem::WindowHandle, SW_SHOW);
    ovDraw::FullScreen = 0;
    ovPlatform::headless::SetDesktopDepth(16);
    if (ovDraw::Screen(180, 360, 1) != 1) return false;
    ovDraw::SetTextRules(rules);
    ovDraw::SetSmoothMode(mode);
    if (way == Way::Flow) ovDraw::BeginText(ovDraw::FACE_GOTHIC, kSize, 0, 0, 0, 0);
    else ovDraw::BeginBufferText(ovDraw::FACE_GOTHIC, kSize);
    ovDraw::TextColor(RGB(255, 255, 255), RGB(0, 0, 0), 1);
    return true;
}

void StopDisplay()
{
    ovDraw::EndText();  // the same as EndBufferText: closes whichever is open
    ovDraw::SetTextRules(ovDraw::TEXT_RULES_ENGINE);
    ovDraw::SetSmoothMode(ovDraw::SMOOTH_REDUCED);
    ovDraw::detail::ReleaseFontDescription();
    ovSound::Close();
    ovDraw::ReleaseScreen();
    ovPlatform::Stop();
}

void BM_EngineSmoothText40(benchmark::State& state)
{
    if (!StartDisplay()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        ovDraw::SmoothText(0, 100, kWrap, 360, kLine, 0);
        benchmark::ClobberMemory();
    }
    StopDisplay();
}
BENCHMARK(BM_EngineSmoothText40);

// The same line and wrap in each of the layout's settings.
void RunLayout(benchmark::State& state, Way way, int rules, int mode)
{
    if (!StartDisplay(way, rules, mode)) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        if (way == Way::Flow) ovDraw::FlowText(0, 100, kWrap, 360, kLine, 0);
        else ovDraw::SmoothText(0, 100, kWrap, 360, kLine, 0);
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = static_cast<double>(ovDraw::CharacterBoxes[0].bottom - 100);
    StopDisplay();
}

void BM_EngineFlowText40(benchmark::State& state)
{
    RunLayout(state, Way::Flow, ovDraw::TEXT_RULES_ENGINE, ovDraw::SMOOTH_REDUCED);
}
BENCHMARK(BM_EngineFlowText40);

void BM_EngineFlowText40Typeset(benchmark::State& state)
{
    RunLayout(state, Way::Flow, ovDraw::TEXT_RULES_JAPANESE, ovDraw::SMOOTH_REDUCED);
}
BENCHMARK(BM_EngineFlowText40Typeset);

void BM_EngineSmoothText40Typeset(benchmark::State& state)
{
    RunLayout(state, Way::Smooth, ovDraw::TEXT_RULES_JAPANESE, ovDraw::SMOOTH_REDUCED);
}
BENCHMARK(BM_EngineSmoothText40Typeset);

void BM_EngineSmoothText40Sharp(benchmark::State& state)
{
    RunLayout(state, Way::Smooth, ovDraw::TEXT_RULES_ENGINE, ovDraw::SMOOTH_SHARP);
}
BENCHMARK(BM_EngineSmoothText40Sharp);

void BM_EngineSmoothText40SharpTypeset(benchmark::State& state)
{
    RunLayout(state, Way::Smooth, ovDraw::TEXT_RULES_JAPANESE, ovDraw::SMOOTH_SHARP);
}
BENCHMARK(BM_EngineSmoothText40SharpTypeset);

void BM_EngineRevealTextFrame(benchmark::State& state)
{
    if (!StartDisplay()) {
        state.SkipWithError("no display");
        return;
    }
    ovDraw::ComposeSmoothText(0, 100, kWrap, 360, kLine, 0);
    ovSystem::FrameDelta = 0.0f;  // the reveal stays where it is
    ovDraw::RevealCount = ovDraw::CharacterCount;
    state.counters["boxes"] = ovDraw::CharacterCount - 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ovDraw::RevealText(0.05f));
        benchmark::ClobberMemory();
    }
    StopDisplay();
}
BENCHMARK(BM_EngineRevealTextFrame);

void BM_AnchorSdlTtfBlendedWrapped40(benchmark::State& state)
{
    // The same face file as the engine's standard Gothic face, at the em
    // size of the buffer font halved (the engine's output size).
    ovPlatform::fonts::FontSpec spec;
    spec.faceName = kStandardGothic;
    spec.height = kSize;
    spec.charSet = 128;
    ovPlatform::fonts::FontRef engineFont = ovPlatform::fonts::OpenFont(spec);
    std::string path = ovPlatform::fonts::FacePath(*engineFont);
    const auto& m = ovPlatform::fonts::GetMetrics(*engineFont);
    int emPixels = static_cast<int>(std::lround(m.height - m.internalLeading));
    if (TTF_Init() != 0) {
        state.SkipWithError("TTF_Init failed");
        return;
    }
    TTF_Font* font = TTF_OpenFont(path.c_str(), emPixels);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 180, 360, 16, SDL_PIXELFORMAT_RGB565);
    if (!font || !target) {
        state.SkipWithError("no font or surface");
        return;
    }
    std::string utf8 = ovPlatform::SjisToUtf8(kLine);
    SDL_Color white{255, 255, 255, 255};
    for (auto _ : state) {
        SDL_Surface* text = TTF_RenderUTF8_Blended_Wrapped(font, utf8.c_str(), white, kWrap);
        SDL_Rect at{0, 100, 0, 0};
        SDL_BlitSurface(text, nullptr, target, &at);
        SDL_FreeSurface(text);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(target);
    TTF_CloseFont(font);
    TTF_Quit();
}
BENCHMARK(BM_AnchorSdlTtfBlendedWrapped40);

}  // namespace

BENCHMARK_MAIN();
