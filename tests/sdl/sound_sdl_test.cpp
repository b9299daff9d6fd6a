// The SDL backend's sound device: real time through SDL's audio callback,
// and what the callback hands SDL, read back from SDL's file-writing driver.

#include "platform/dsound.h"
#include "platform/platform.h"
#include "platform/timer.h"
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The SDL backend needs a display even for sound; without one every case is
// skipped, not failed. Each case chooses SDL's audio driver, then starts the backend.
class SdlSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((!display || !*display) && (!wayland || !*wayland)) {
            GTEST_SKIP() << "no display (DISPLAY and WAYLAND_DISPLAY are unset): run the SDL tests under xvfb-run";
        }
    }
    void TearDown() override
    {
        if (started) ovPlatform::Stop();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    void StartWithAudioDriver(const char* driver)
    {
        setenv("SDL_AUDIODRIVER", driver, 1);
        const char* reason = nullptr;
        ASSERT_TRUE(ovPlatform::Start("sdl", &reason)) << (reason ? reason : "");
        started = true;
    }
    bool started = false;
};

// A 16-bit stereo buffer at 44100 Hz holding frames given by sample(i, channel).
template <typename F>
IDirectSoundBuffer* MakeBuffer(IDirectSound* device, DWORD frames, F sample)
{
    WAVEFORMATEX f{1, 2, 44100, 44100 * 4, 4, 16, 0};
    DSBUFFERDESC d{sizeof(DSBUFFERDESC), DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY,
                   frames * 4, 0, &f};
    IDirectSoundBuffer* b = nullptr;
    if (FAILED(device->CreateSoundBuffer(&d, &b, nullptr))) return nullptr;
    void *p1, *p2;
    DWORD n1, n2;
    if (FAILED(b->Lock(0, frames * 4, &p1, &n1, &p2, &n2, 0))) return b;
    auto* s = static_cast<std::int16_t*>(p1);
    for (DWORD i = 0; i < n1 / 4; ++i) {
        s[2 * i] = sample(i, 0);
        s[2 * i + 1] = sample(i, 1);
    }
    b->Unlock(p1, n1, p2, n2);
    return b;
}

// Waits (up to timeoutMs) until the buffer stops playing; true when it did.
bool WaitUntilStopped(IDirectSoundBuffer* b, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        DWORD status = 0;
        b->GetStatus(&status);
        if (!(status & DSBSTATUS_PLAYING)) return true;
        Sleep(20);
    }
    return false;
}

}  // namespace

// With SDL's dummy audio driver (a device that consumes samples in real
// time), the play cursor moves with the wall clock through the callback.
TEST_F(SdlSound, PlayCursorsAdvanceThroughTheAudioCallback)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAudioDriver("dummy"));
    IDirectSound* device = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    IDirectSoundBuffer* b = MakeBuffer(device, 44100, [](DWORD, int) { return std::int16_t{0}; });
    ASSERT_NE(b, nullptr);
    b->Play(0, 0, 0);
    DWORD cursor = 0;
    for (int i = 0; i < 100 && cursor == 0; ++i) {
        Sleep(20);
        b->GetCurrentPosition(&cursor, nullptr);
    }
    EXPECT_GT(cursor, 0u);
    EXPECT_TRUE(WaitUntilStopped(b, 3000));  // one second of data, at most 3 s
    MessageBeep(0xFFFFFFFFu);  // mixed into the open device
    b->Release();
    device->Release();
    MessageBeep(0xFFFFFFFFu);  // on a device of its own
}

// SDL's disk driver writes every buffer the audio callback filled to a file,
// in the device's format (16-bit stereo at 44100 Hz, signed, this machine's
// byte order). A ramp played once comes out of it sample for sample: the
// silence before it, every frame of it in order, and silence after it.
TEST_F(SdlSound, TheCallbackDeliversAPlayedRampSampleForSample)
{
    const std::filesystem::path file =
        std::filesystem::path(::testing::TempDir()) / ("ovsdl_disk_" + std::to_string(::getpid()) + ".raw");
    std::filesystem::remove(file);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(StartWithAudioDriver("disk"));

    constexpr DWORD kFrames = 11025;  // a quarter of a second
    auto ramp = [](DWORD i, int channel) {
        const int v = static_cast<int>(i) + 1;  // never 0, so the ramp's start can be found
        return static_cast<std::int16_t>(channel == 0 ? v : -2 * v);
    };
    IDirectSound* device = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    IDirectSoundBuffer* b = MakeBuffer(device, kFrames, ramp);
    ASSERT_NE(b, nullptr);
    Sleep(50);  // some silence first
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    ASSERT_TRUE(WaitUntilStopped(b, 5000));
    Sleep(100);  // and some silence after it
    b->Release();
    device->Release();  // closes the device: the file is complete
    ovPlatform::Stop();
    started = false;

    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << "SDL's disk audio driver wrote no file at " << file;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    std::vector<std::int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);

    std::size_t start = 0;
    while (start < out.size() && out[start] == 0) ++start;
    ASSERT_LT(start, out.size()) << "the file holds only silence";
    ASSERT_EQ(start % 2, 0u) << "the ramp starts on a right-channel sample";
    ASSERT_GE(out.size() - start, 2 * std::size_t{kFrames}) << "the file ends inside the ramp";
    for (DWORD i = 0; i < kFrames; ++i) {
        ASSERT_EQ(out[start + 2 * i], ramp(i, 0)) << "left sample of frame " << i;
        ASSERT_EQ(out[start + 2 * i + 1], ramp(i, 1)) << "right sample of frame " << i;
    }
    std::size_t end = start + 2 * std::size_t{kFrames};
    ASSERT_GT(out.size(), end) << "no silence after the ramp";
    for (std::size_t k = end; k < out.size(); ++k) ASSERT_EQ(out[k], 0) << "sample " << k << " after the ramp";
}

// Without any audio device, DirectSoundCreate fails and the engine goes on
// without sound.
TEST_F(SdlSound, NoAudioDeviceMeansNoSound)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAudioDriver("none-such"));
    IDirectSound* device = reinterpret_cast<IDirectSound*>(1);
    EXPECT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(device, nullptr);
    ovSound::detail::EmptyTable();
    EXPECT_EQ(ovSound::Open(), 0);
    EXPECT_EQ(ovSound::LoadObject("anything.wav", 1), -1);
    ovSound::Beep();  // no device: nothing to beep on, and nothing breaks
}
