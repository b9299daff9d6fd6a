// benchmarks/bench_shell.cpp - the cost of one frame-loop iteration with an
// empty scene on the headless backend, beside an empty loop as the floor, and
// one frame of the stopped toy beside a memcpy of a 640 x 480 16-bit screen.
//
// Each benchmark run starts the headless backend and the real entry point;
// the per-frame script ends the program once the benchmark has its
// iterations, so the timed work is exactly the loop's own steps: the message
// poll, frame timing, scene dispatch, blink, click flags and cursor test.

#include "app/fortune.h"
#include "draw/draw.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "system/system.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void Startup() { ovSystem::SceneNumber = 1; }
void EmptyScene() {}
void NoActivate(int) {}
void NoKeys(int) {}
const ovSystem::detail::Application kEmptyApp = {Startup, NoActivate, NoKeys, {nullptr, EmptyScene}};

void BM_FrameLoopEmptyScene(benchmark::State& state)
{
    ovPlatform::Start("headless");
    // A fresh program each run: the quit sequence ran at the end of the last one.
    ovSystem::QuitDone = 0;
    ovSystem::CloseState = 0;
    ovSystem::PreviousScene = 0;
    ovSystem::CursorShown = 1;
    ovSystem::Active = 0;
    ovPlatform::headless::SetFrameHook([&state](unsigned) {
        ovPlatform::headless::Advance(16);
        if (!state.KeepRunning()) ovPlatform::headless::CloseBox();
    });
    ovSystem::detail::InstallApplication(&kEmptyApp);
    ovSystem::detail::StaticInitialise();
    char commandLine[] = "";
    WinMain(nullptr, nullptr, commandLine, SW_SHOWNORMAL);
    ovPlatform::Stop();
}
BENCHMARK(BM_FrameLoopEmptyScene);

// One frame of the toy once its draw has stopped (Clear, Stretch, three
// Prints, Flip), on the headless backend without the refresh wait.
void BM_ToyStoppedFrame(benchmark::State& state)
{
    ovPlatform::Start("headless");
    ovSystem::QuitDone = 0;
    ovSystem::CloseState = 0;
    ovSystem::PreviousScene = 0;
    ovSystem::CursorShown = 1;
    ovSystem::Active = 0;
    ovApp::SpinCounter = 1;
    ovApp::StepCounter = 0;
    ovApp::Face = 0;
    ovPlatform::headless::SetFrameHook([&state](unsigned frame) {
        if (frame == 2) {
            ovApp::RandomOffset = 0;  // the draw stops on frame 328
            ovDraw::SetVSync(0);
        }
        if (frame > 340 && !state.KeepRunning()) ovPlatform::headless::CloseBox();
    });
    ovSystem::detail::InstallApplication(&ovApp::FortuneApplication);
    ovSystem::detail::StaticInitialise();
    char commandLine[] = "";
    WinMain(nullptr, nullptr, commandLine, SW_SHOWNORMAL);
    ovPlatform::Stop();
}
BENCHMARK(BM_ToyStoppedFrame);

// The stopped frame's anchor: a memcpy of a 640 x 480 16-bit screen.
void BM_Memcpy640x480x2(benchmark::State& state)
{
    static std::vector<std::uint8_t> a(640 * 480 * 2, 1), b(640 * 480 * 2, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(a.size()));
}
BENCHMARK(BM_Memcpy640x480x2);

void BM_EmptyLoopFloor(benchmark::State& state)
{
    unsigned n = 0;
    for (auto _ : state) {
        ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_EmptyLoopFloor);

}  // namespace

BENCHMARK_MAIN();
