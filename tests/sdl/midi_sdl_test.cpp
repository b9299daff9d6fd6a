// The MIDI sequencer on the SDL backend: the synthesiser renders on SDL's
// audio thread (read back from SDL's file-writing driver), and the end of a
// piece wakes a program that waits for messages.

#include "platform/mci.h"
#include "platform/platform.h"
#include "platform/timer.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The window procedure is a plain function with no context, so it records into this global. It is
// never cleared, so the one test expects exactly one entry.
std::vector<WPARAM> notifications;

LRESULT Record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // An MM_MCINOTIFY message's wParam carries the notify status, such as MCI_NOTIFY_SUCCESSFUL.
    // All messages still go on to DefWindowProcA.
    if (message == MM_MCINOTIFY) notifications.push_back(wParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A chord from 0 to 300 ms; the piece ends at 400 ms (one tick is one millisecond).
std::vector<std::uint8_t> Chord()
{
    std::vector<std::uint8_t> track{0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // 1 000 000 us a quarter
                                    0x00, 0x90, 60, 110, 0x00, 0x90, 64, 110,
                                    0x82, 0x2C, 0x80, 60, 0, 0x00, 0x80, 64, 0,  // 300 ticks later
                                    0x64, 0xFF, 0x2F, 0x00};                     // 100 ticks later
    // The track's length is written into only the last byte of the 4-byte length field, so this
    // holds only while the track is shorter than 256 bytes.
    std::vector<std::uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xE8,
                                   'M', 'T', 'r', 'k', 0, 0, 0, static_cast<std::uint8_t>(track.size())};
    for (std::uint8_t b : track) file.push_back(b);  // (insert trips a false overflow warning of GCC 12)
    return file;
}

class SdlMidi : public ::testing::Test {
protected:
    // Start is left to the test, because the audio driver variables must be set before the backend
    // starts.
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
        // These variables are removed so that later tests in the same process do not get the disk
        // driver.
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    bool started = false;
};

}  // namespace

TEST_F(SdlMidi, APieceSoundsOnTheAudioThreadAndItsEndWakesTheMessageWait)
{
    // Tagging the file names with the process id keeps test processes that run at once from
    // sharing files. The earlier raw file is removed so that its old samples are not counted.
    const std::string tag = std::to_string(::getpid());
    const std::filesystem::path raw = std::filesystem::path(::testing::TempDir()) / ("ovsdl_midi_" + tag + ".raw");
    const std::filesystem::path mid = std::filesystem::path(::testing::TempDir()) / ("ovsdl_midi_" + tag + ".mid");
    std::filesystem::remove(raw);
    {
        std::vector<std::uint8_t> bytes = Chord();
        // The stream is a temporary that is destroyed at the end of this statement, so the file is
        // written and closed before the open command reads it.
        std::ofstream(mid, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    const char* reason = nullptr;
    ASSERT_TRUE(ovPlatform::Start("sdl", &reason)) << (reason ? reason : "");
    started = true;
    WNDCLASSA wc{};
    wc.lpfnWndProc = Record;
    wc.lpszClassName = "MIDISDL";
    ASSERT_NE(RegisterClassA(&wc), 0);
    // The window only receives the notify message, through Record.
    HWND window = CreateWindowExA(0, "MIDISDL", "midi", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    const std::string open = "open \"" + mid.string() + "\" type sequencer alias m";
    ASSERT_EQ(mciSendStringA(open.c_str(), nullptr, 0, nullptr), 0u);
    const DWORD start = timeGetTime();
    ASSERT_EQ(mciSendStringA("play m notify", nullptr, 0, window), 0u);
    // Nothing else will ever arrive: only the piece's end can end this wait.
    while (notifications.empty() && timeGetTime() - start < 5000) {
        WaitMessage();
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    }
    const DWORD took = timeGetTime() - start;
    EXPECT_EQ(notifications, std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL});
    // The piece lasts 400 ms, so the notify cannot come sooner.
    EXPECT_GE(took, 400u);
    EXPECT_LT(took, 2000u);
    mciSendStringA("close m", nullptr, 0, nullptr);
    // The backend is stopped before the raw file is read, and started is set to false so that
    // TearDown does not stop it a second time.
    ovPlatform::Stop();
    started = false;

    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(raw);
    std::filesystem::remove(mid);
    if (!std::filesystem::exists("/usr/share/sounds/sf2/TimGM6mb.sf2") &&
        !std::filesystem::exists("/usr/share/sounds/sf2/default-GM.sf2")) {
        // Without one of these sound fonts the piece keeps its timing but makes no sound, so only
        // the sample check is skipped.
        GTEST_SKIP() << "no General MIDI sound font: the piece kept time silently";
    }
    ASSERT_FALSE(bytes.empty()) << "SDL's disk audio driver wrote no file at " << raw;
    std::size_t loud = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // The file is read as 16-bit little-endian signed samples. A sample beyond ±1000 counts as
        // loud, and more than 2000 loud samples shows that the chord sounded.
        auto s = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) | (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
        if (s > 1000 || s < -1000) ++loud;
    }
    EXPECT_GT(loud, 2000u) << "of " << bytes.size() / 2 << " samples";
}
