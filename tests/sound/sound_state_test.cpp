// The sound module's state across calls: after the device is closed, when
// all copies are paused, when the window loses the focus, and the names the
// converter stores.

#include "tests/sound/sound_fixture.h"

#include "platform/window.h"

#include <algorithm>

using namespace ovtest;
namespace hl = ovPlatform::headless;

namespace {

class SoundStateTest : public SoundTest {
protected:
    static bool Playing(int index, int copy)
    {
        DWORD status = 0;
        ovSound::SoundObjects[index].copies[copy].buffer->GetStatus(&status);
        return status & DSBSTATUS_PLAYING;
    }
    static bool Silent(const std::vector<std::int16_t>& samples)
    {
        return std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; });
    }
};

}  // namespace

TEST_F(SoundStateTest, EveryCallAfterCloseIsTheNoSoundNoOp)
{
    Write("a.wav", Wave(1, 1000, 8, std::vector<std::uint8_t>(6000, 0x90)));  // six seconds
    ovSound::Convert("MUSIC.PAK", "", 1);
    ovSound::SetPack("MUSIC.PAK");
    const int i = ovSound::LoadObject("a.wav", 2);
    const int s = ovSound::LoadStream("A.WAV", 0);
    ASSERT_EQ(i, 0);
    ASSERT_EQ(s, 1);
    ovSound::PlayLoop(s, 0);

    ovSound::Close();
    EXPECT_EQ(ovSound::SoundAvailable, 0);
    EXPECT_FALSE(hl::IsAudioOpen());
    EXPECT_EQ(ovSound::LoadObject("a.wav", 1), -1);
    EXPECT_EQ(ovSound::LoadPack("A.WAV", 1), -1);
    EXPECT_EQ(ovSound::LoadStream("A.WAV", 0), -1);
    EXPECT_EQ(ovSound::Streaming(), 0);
    EXPECT_EQ(ovSound::ResetStream(s), 0);
    EXPECT_EQ(ovSound::SelectFormat(2, 22, 16), 1);
    for (int copy : {-2, -1, 0}) {
        ovSound::Play(i, copy);
        ovSound::PlayLoop(i, copy);
        ovSound::Pause(i, copy);
        ovSound::SetVolume(i, -5, copy);
        ovSound::AddFrequency(i, 10, copy);
        ovSound::SetPan(i, 20, copy);
        ovSound::Stop(i, copy);
    }
    ovSound::Echo(i, 0, 3, 10);
    ovSound::ReloadAll();
    ovSound::PlaySystem("a.wav");
    ASSERT_EQ(hl::SystemSounds().size(), 1u);  // the system player alone
    EXPECT_EQ(ovSound::SoundAvailable, 0);
    EXPECT_EQ(ovSound::Device, nullptr);
    EXPECT_EQ(BoxCount(), 0u);

    // The table is kept: a new device gets the same objects back.
    EXPECT_EQ(ovSound::SoundObjects[i].inUse, 1);
    ASSERT_EQ(ovSound::Open(), 1);
    ovSound::ReloadAll();
    EXPECT_NE(ovSound::SoundObjects[i].copies[1].buffer, nullptr);
    EXPECT_NE(ovSound::SoundObjects[s].copies[0].buffer, nullptr);
}

TEST_F(SoundStateTest, OpeningAgainLetsGoOfTheDeviceAndBuffersHeld)
{
    WriteShort("a.wav");
    const int i = ovSound::LoadObject("a.wav", 2);
    ASSERT_EQ(ovSound::Open(), 1);  // as a second display start-up does
    ovSound::ReloadAll();
    EXPECT_NE(ovSound::SoundObjects[i].copies[0].buffer, nullptr);
    ovSound::Close();
    EXPECT_FALSE(hl::IsAudioOpen());  // no device left behind by the first start
}

TEST_F(SoundStateTest, PausingAllCopiesNeverStartsAnIdleOne)
{
    WriteShort("a.wav", 22050);
    const int i = ovSound::LoadObject("a.wav", 3);
    ovSound::PlayLoop(i, 1);
    hl::Advance(100);
    ovSound::Pause(i, -1);
    for (int c : {0, 1, 2}) EXPECT_FALSE(Playing(i, c)) << c;
    ovSound::Pause(i, -1);  // resumes the paused copy only
    EXPECT_FALSE(Playing(i, 0));
    EXPECT_TRUE(Playing(i, 1));
    EXPECT_FALSE(Playing(i, 2));

    // Stopped copies are not paused ones.
    ovSound::Pause(i, -1);
    ovSound::Stop(i, -1);
    ovSound::Pause(i, -1);
    for (int c : {0, 1, 2}) EXPECT_FALSE(Playing(i, c)) << c;

    // A given copy still toggles.
    ovSound::Pause(i, 2);
    EXPECT_TRUE(Playing(i, 2));
}

TEST_F(SoundStateTest, AppendedEntriesAreFoundWhateverTheCaseOfTheirPath)
{
    WriteShort("sub/lower.wav");
    ovSound::AppendWave("MUSIC.PAK", "sub\\lower.wav");
    ovSound::SetPack("MUSIC.PAK");
    EXPECT_EQ(ovSound::LoadPack("lower.wav", 1), 0);
    EXPECT_EQ(ovSound::LoadPack("LOWER.WAV", 1), 1);
    EXPECT_EQ(BoxCount(), 0u);
}

TEST_F(SoundStateTest, LosingTheFocusMutesAtOnceAndRegainingItUnmutes)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "SOUNDSTATE";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND window = CreateWindowExA(0, "SOUNDSTATE", "sound", WS_POPUP, 0, 0, 180, 360, nullptr, nullptr, nullptr,
                                  nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);  // the active application
    Write("a.wav", Wave(1, 44100, 16, Constant16(44100, 8000)));
    const int i = ovSound::LoadObject("a.wav", 1);
    ovSound::PlayLoop(i, 0);
    EXPECT_FALSE(Silent(hl::RenderAudio(50)));
    // No sound call between the focus changes and what is played.
    hl::Activate(false);
    EXPECT_TRUE(Silent(hl::RenderAudio(50)));
    hl::Activate(true);
    EXPECT_FALSE(Silent(hl::RenderAudio(50)));
}
