// Sound objects: loading, the table, copies and rotation, settings, pause,
// echo, output format, and the mixed output of the device.

#include "tests/sound/sound_fixture.h"

#include "platform/resources.h"
#include "sound/texts.h"

#include <cmath>

using namespace ovtest;
namespace hl = ovPlatform::headless;
namespace st = ovSound::texts;

// Every test here gets its setup and helpers (WriteShort, BoxCount, LastBox, Report, dir) from
// SoundTest and adds nothing of its own.
class SoundObjectsTest : public SoundTest {};

namespace {

// Root mean square of one channel of interleaved samples, starting at frame `from`: with channels
// 2 and channel 1 it reads indices 1, 3, 5 and so on. An empty range gives 0 instead of dividing
// by zero.
double Rms(const std::vector<std::int16_t>& s, int channel, int channels, std::size_t from = 0)
{
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = from * channels + channel; i < s.size(); i += channels, ++n) sum += double(s[i]) * s[i];
    return n ? std::sqrt(sum / n) : 0;
}

// True while the copy's buffer reports the playing bit, which is also set for a looping copy.
bool Playing(int index, int copy)
{
    DWORD status = 0;
    ovSound::SoundObjects[index].copies[copy].buffer->GetStatus(&status);
    return status & DSBSTATUS_PLAYING;
}

}  // namespace

TEST_F(SoundObjectsTest, MixCountsFromMinusTenToTenAreAcceptedAndElevenIsRefused)
{
    WriteShort("a.wav");
    // Zero is skipped, so magnitudes 1 to 10 of either sign must load and 11 or -11 must be
    // refused.
    for (int mix = -11; mix <= 11; ++mix) {
        if (mix == 0) continue;
        SCOPED_TRACE(mix);
        std::size_t boxes = BoxCount();
        int index = ovSound::LoadObject("a.wav", mix);
        if (mix == 11 || mix == -11) {
            EXPECT_EQ(index, -1);
            EXPECT_EQ(LastBox(), Report("ovSound::LoadObject", st::kTooManyMixes));
            continue;
        }
        // Each accepted load is released at the end of the loop, so slot 0 is free again every
        // time.
        ASSERT_EQ(index, 0);
        EXPECT_EQ(BoxCount(), boxes);
        const auto& o = ovSound::SoundObjects[index];
        EXPECT_EQ(o.copyCount, std::abs(mix));
        EXPECT_EQ(o.echoState, mix > 1 ? 0 : -1);  // -3: three copies that cannot echo
        // The file WriteShort writes by default plays at 22050 Hz.
        EXPECT_EQ(o.baseFrequency, 22050u);
        for (int c = 0; c < o.copyCount; ++c) EXPECT_NE(o.copies[c].buffer, nullptr);
        ovSound::ReleaseObject(index);
        // o is a reference into the table, so it shows the slot after the release.
        EXPECT_EQ(o.inUse, 0);
    }
}

TEST_F(SoundObjectsTest, TableLimitNamesAndMissingResources)
{
    WriteShort("a.wav");
    // Loads fill slots 0 to MAX_SOUNDS-1 in order; one more is refused.
    for (int i = 0; i < ov::MAX_SOUNDS; ++i) ASSERT_EQ(ovSound::LoadObject("a.wav", 1), i);
    EXPECT_EQ(ovSound::LoadObject("a.wav", 1), -1);
    EXPECT_EQ(LastBox(), Report("ovSound::LoadObject", st::kTooManyObjects));
    for (int i = 0; i < ov::MAX_SOUNDS; ++i) ovSound::ReleaseObject(i);

    // 26 letters plus ".wav" make a 30-character name, which is kept; 27 letters make 31, which is
    // refused.
    std::string name30(26, 'n'), name31(27, 'n');
    name30 += ".wav";
    name31 += ".wav";
    WriteShort(name30);
    WriteShort(name31);
    EXPECT_EQ(ovSound::LoadObject(name30.c_str(), 2), 0);
    EXPECT_EQ(std::string(ovSound::SoundObjects[0].name), name30);
    EXPECT_EQ(ovSound::LoadObject(name31.c_str(), 2), -1);
    EXPECT_EQ(LastBox(), Report("ovSound::LoadObject", st::kNameTooLong));
    // The refused load must leave slot 1 unused and create no buffer for either of its two copies.
    EXPECT_EQ(ovSound::SoundObjects[1].inUse, 0);
    EXPECT_EQ(ovSound::SoundObjects[1].copies[0].buffer, nullptr);
    EXPECT_EQ(ovSound::SoundObjects[1].copies[1].buffer, nullptr);

    EXPECT_EQ(ovSound::LoadObject("nothing.wav", 1), -1);
    EXPECT_EQ(LastBox(), Report("ovSound::LoadObject", st::kWaveResourceMissing));
}

TEST_F(SoundObjectsTest, WaveResourcesLoadWhenNoFileHasTheName)
{
    // The table keeps raw pointers into these vectors, so they are static and outlive the table.
    // image is 1000 bytes of 8-bit mono at 11025 Hz; shortImage is 30 zero bytes.
    static const std::vector<std::uint8_t> image = Wave(1, 11025, 8, std::vector<std::uint8_t>(1000, 0x90));
    static const std::vector<std::uint8_t> shortImage(30, 0);
    static const ovPlatform::ResourceEntry table[] = {
        {"CHIME", RT_RCDATA, image.data(), static_cast<std::uint32_t>(image.size())},
        {"BROKEN", "WAVE", shortImage.data(), static_cast<std::uint32_t>(shortImage.size())},
    };
    ovPlatform::SetResourceTable(table, 2);
    // No file is named "chime", so the lookup falls to the table and finds "CHIME" despite the
    // case, with type RT_RCDATA.
    int index = ovSound::LoadObject("chime", 1);
    ASSERT_EQ(index, 0);
    EXPECT_EQ(ovSound::SoundObjects[0].baseFrequency, 11025u);
    // A "WAVE" entry too short to parse is reported with the same missing-resource text.
    EXPECT_EQ(ovSound::LoadObject("BROKEN", 1), -1);
    EXPECT_EQ(LastBox(), Report("ovSound::LoadObject", st::kWaveResourceMissing));
    // Clearing the table keeps these entries out of later tests.
    ovPlatform::SetResourceTable(nullptr, 0);
}

TEST_F(SoundObjectsTest, RotationVisitsCopiesInTurnAndAGivenCopyLeavesIt)
{
    WriteShort("a.wav", 22050);
    int i = ovSound::LoadObject("a.wav", 3);
    ASSERT_EQ(i, 0);
    // nextCopy before each rotation play: after copy 2 it wraps to 0, and the fourth play leaves
    // it at 1.
    const int expected[] = {0, 1, 2, 0};
    for (int want : expected) {
        EXPECT_EQ(ovSound::SoundObjects[i].nextCopy, want);
        ovSound::Play(i, -1);
        EXPECT_TRUE(Playing(i, want));
    }
    // After all copies stop, a play naming copy 2 must not move nextCopy from 1 or start copy 1.
    ovSound::Stop(i, -1);
    ovSound::Play(i, 2);
    EXPECT_EQ(ovSound::SoundObjects[i].nextCopy, 1);
    EXPECT_TRUE(Playing(i, 2));
    EXPECT_FALSE(Playing(i, 1));
}

TEST_F(SoundObjectsTest, SettingsAreClampedAndSelectorsPickCopies)
{
    WriteShort("a.wav");
    int i = ovSound::LoadObject("a.wav", 3);
    auto& o = ovSound::SoundObjects[i];
    // Settings are in hundredths: -200 becomes -20000 and is clamped to -10000, and 5 becomes 500
    // and is clamped to 0.
    ovSound::SetVolume(i, -200, 0);
    EXPECT_EQ(o.copies[0].volume, -10000);
    ovSound::SetVolume(i, 5, 0);
    EXPECT_EQ(o.copies[0].volume, 0);
    ovSound::SetPan(i, 50, 0);
    EXPECT_EQ(o.copies[0].pan, 5000);
    // 22050 - 30000 is below the 100 Hz floor; SetFrequency 1000 gives 22050 + 100000, clamped to
    // 100000.
    ovSound::AddFrequency(i, -300, 0);
    EXPECT_EQ(o.copies[0].frequency, 100u);
    ovSound::SetFrequency(i, 1000, 0);
    EXPECT_EQ(o.copies[0].frequency, 100000u);
    DWORD f = 0;
    LONG pan = 0;
    o.copies[0].buffer->GetFrequency(&f);
    o.copies[0].buffer->GetPan(&pan);
    EXPECT_EQ(f, 100000u);  // the buffer has what the table says
    EXPECT_EQ(pan, 5000);

    // nextCopy is forced to 1 so that selector -2 hits copy 1; the checks below show -2 does not
    // advance the rotation.
    ovSound::ResetFrequency(i, -1);
    o.nextCopy = 1;
    ovSound::SetVolume(i, -10, -2);  // the rotation copy only
    EXPECT_EQ(o.copies[0].volume, 0);
    EXPECT_EQ(o.copies[1].volume, -1000);
    EXPECT_EQ(o.copies[2].volume, 0);
    EXPECT_EQ(o.nextCopy, 1);
    // -2000 is added to every copy, so copy 0 goes from 5000 to 3000 and the others from 0 to
    // -2000.
    ovSound::AddPan(i, -20, -1);  // every copy
    EXPECT_EQ(o.copies[0].pan, 3000);
    EXPECT_EQ(o.copies[1].pan, -2000);
    EXPECT_EQ(o.copies[2].pan, -2000);
    // Full right is 10000, and adding 1000 more stays clamped there.
    ovSound::PanRight(i, -1);
    ovSound::AddPan(i, 10, -1);
    EXPECT_EQ(o.copies[2].pan, 10000);
}

TEST_F(SoundObjectsTest, PauseTwiceResumesWhereItStoppedLoopedAfterPlayLoop)
{
    WriteShort("a.wav", 22050);  // one second
    int i = ovSound::LoadObject("a.wav", 1);
    ovSound::PlayLoop(i, 0);
    hl::Advance(250);
    ovSound::Pause(i, 0);
    auto& c = ovSound::SoundObjects[i].copies[0];
    // The pause position is in bytes: 250 ms × 22050 frames a second × 2 bytes (16-bit mono) =
    // 11025, within 8 bytes.
    EXPECT_NEAR(double(c.pausePosition), 250 * 22050 * 2 / 1000.0, 8.0);
    EXPECT_FALSE(Playing(i, 0));
    // A second Pause resumes. The 500 ms spent paused must not move the cursor, and PlayLoop's
    // looping comes back.
    hl::Advance(500);
    ovSound::Pause(i, 0);
    DWORD status = 0, cursor = 0;
    c.buffer->GetStatus(&status);
    c.buffer->GetCurrentPosition(&cursor, nullptr);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(cursor, c.pausePosition);
    ovSound::Play(i, 0);  // loopFlag 0: a resumed copy plays once
    ovSound::Pause(i, 0);
    ovSound::Pause(i, 0);
    c.buffer->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
}

TEST_F(SoundObjectsTest, EchoSoundsFourCopiesStepByStepQuieter)
{
    WriteShort("a.wav", 22050);
    int i = ovSound::LoadObject("a.wav", 4);
    auto& o = ovSound::SoundObjects[i];
    // Every copy is set to -500 first, so the check below shows that starting the echo resets copy
    // 0.
    ovSound::SetVolume(i, -5, -1);
    ovSound::Play(i, -2);
    EXPECT_EQ(o.echoState, 1);
    EXPECT_EQ(o.copies[0].volume, 0);  // reset by the start of the echo
    EXPECT_TRUE(Playing(i, 0));
    // Each Echo call counts as one 50 ms frame. The loop records the copy whose turn passed
    // whenever nextCopy moves, and stops when echoState returns to 0 or after 20 frames.
    ovSystem::FrameDelta = 0.05f;
    std::vector<int> played;
    for (int frame = 0; frame < 20 && o.echoState != 0; ++frame) {
        int next = o.nextCopy;
        ovSound::Echo(i, 100, 3, 10);
        if (o.nextCopy != next) played.push_back(next);
    }
    EXPECT_EQ(played, (std::vector<int>{1, 2, 3}));
    // Each later copy sounds 1000 lower than the one before.
    EXPECT_EQ(o.copies[1].volume, -1000);
    EXPECT_EQ(o.copies[2].volume, -2000);
    EXPECT_EQ(o.copies[3].volume, -3000);
    EXPECT_EQ(o.echoState, 0);
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(Playing(i, c));

    // A second echo is started so that the two kinds of Stop can be told apart.
    ovSound::Play(i, -2);
    ovSound::Stop(i, 0);
    EXPECT_EQ(o.echoState, 1);  // a given copy leaves the echo running
    ovSound::Stop(i, -1);
    EXPECT_EQ(o.echoState, 0);
    for (int c = 0; c < 4; ++c) EXPECT_FALSE(Playing(i, c));
}

TEST_F(SoundObjectsTest, SelectFormatChangesTheOutputAndReloadsInPlace)
{
    WriteShort("a.wav");
    int i = ovSound::LoadObject("a.wav", 2);
    ovSound::SetVolume(i, -7, 1);
    IDirectSoundBuffer* before = ovSound::SoundObjects[i].copies[1].buffer;
    // 22 selects 22050 Hz; stereo 16-bit gives a 4-byte block and 22050 × 4 = 88200 bytes a
    // second.
    EXPECT_EQ(ovSound::SelectFormat(2, 22, 16), 1);
    auto f = hl::AudioOutput();
    EXPECT_EQ(f.rate, 22050);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.bits, 16);
    WAVEFORMATEX w{};
    ovSound::PrimaryBuffer->GetFormat(&w, sizeof(w), nullptr);
    EXPECT_EQ(w.nBlockAlign, 4);
    EXPECT_EQ(w.nAvgBytesPerSec, 88200u);
    const auto& o = ovSound::SoundObjects[i];
    EXPECT_NE(o.copies[1].buffer, nullptr);
    LONG v = 0;
    o.copies[1].buffer->GetVolume(&v);
    // Copy 1 was set to -7 before the format change, so its buffer must come back with -700.
    EXPECT_EQ(v, -700);  // the reload gave the setting back
    (void)before;
    // A full rate such as 48000 is taken as given.
    EXPECT_EQ(ovSound::SelectFormat(1, 48000, 8), 1);
    EXPECT_EQ(hl::AudioOutput().rate, 48000);
    EXPECT_EQ(hl::AudioOutput().bits, 8);

    // The device now refuses the format, so SelectFormat returns 0 and shows a box.
    hl::RefuseOutputFormat(true);
    EXPECT_EQ(ovSound::SelectFormat(2, 44, 16), 0);
    EXPECT_EQ(LastBox(), Report("ovSound::SelectFormat", st::kFormatNotChanged));
}

TEST_F(SoundObjectsTest, SelectFormatFailsUnderTheNormalLevel)
{
    ovSound::Close();
    // With the priority level refused, Open still succeeds, but the format stays at the 44100
    // default.
    hl::RefusePriorityLevel(true);
    ASSERT_EQ(ovSound::Open(), 1);
    EXPECT_EQ(ovSound::SelectFormat(2, 22, 16), 0);
    EXPECT_EQ(LastBox(), Report("ovSound::SelectFormat", st::kFormatNotChanged));
    EXPECT_EQ(hl::AudioOutput().rate, 44100);
}

TEST_F(SoundObjectsTest, WithoutADeviceSoundIsUnavailableAndSilent)
{
    ovSound::Close();
    hl::SetAudioDevicePresent(false);
    WriteShort("a.wav");
    EXPECT_EQ(ovSound::Open(), 0);
    EXPECT_EQ(ovSound::SoundAvailable, 0);
    // Without a device, loads return -1, SelectFormat still returns 1, and Play on an empty slot
    // does nothing.
    EXPECT_EQ(ovSound::LoadObject("a.wav", 1), -1);
    EXPECT_EQ(ovSound::LoadPack("a.wav", 1), -1);
    EXPECT_EQ(ovSound::LoadStream("a.wav", 0), -1);
    EXPECT_EQ(ovSound::SelectFormat(2, 22, 16), 1);
    EXPECT_EQ(ovSound::Streaming(), 0);
    ovSound::Play(0, -1);
    // None of these calls may show a box.
    EXPECT_EQ(BoxCount(), 0u);
}

TEST_F(SoundObjectsTest, BufferCreationFailureLeavesTheTableAsItWas)
{
    WriteShort("a.wav");
    // Only two buffers can be made, so the third copy fails. The slot must go back to unused with
    // copyCount 1 and no buffers, so the two already made are gone.
    hl::LimitSoundBuffers(2);
    EXPECT_EQ(ovSound::LoadObject("a.wav", 3), -1);
    EXPECT_EQ(LastBox(), Report("ovSound::LoadObject", st::kBufferNotCreated));
    const auto& o = ovSound::SoundObjects[0];
    EXPECT_EQ(o.inUse, 0);
    EXPECT_EQ(o.copyCount, 1);
    for (const auto& c : o.copies) EXPECT_EQ(c.buffer, nullptr);
}

TEST_F(SoundObjectsTest, PlaySystemPlaysTheFileAndReloadsTheObjects)
{
    WriteShort("a.wav", 22050);
    int i = ovSound::LoadObject("a.wav", 1);
    std::string path = (dir / "a.wav").string();
    std::uint32_t before = hl::Now();
    // PlaySystem blocks for the sound's length: 22050 frames at 22050 Hz advance the clock 1000
    // ms.
    ovSound::PlaySystem(path.c_str());
    ASSERT_EQ(hl::SystemSounds().size(), 1u);
    EXPECT_EQ(hl::SystemSounds()[0].name, path);
    EXPECT_TRUE(hl::SystemSounds()[0].played);
    EXPECT_EQ(hl::SystemSounds()[0].lengthMs, 1000u);
    EXPECT_EQ(hl::Now() - before, 1000u);
    // After the system sound, sound is available again and the object has a buffer again.
    EXPECT_EQ(ovSound::SoundAvailable, 1);
    EXPECT_NE(ovSound::SoundObjects[i].copies[0].buffer, nullptr);
}

// * * * The mixed output * * *

TEST_F(SoundObjectsTest, VolumeMinusThousandIsTenDecibelsDown)
{
    // One second of a constant 10000 at 44100 Hz, 16-bit mono. Copy 0 gives the full level on the
    // left channel; copy 1 plays alone at -1000, which the mixer must render 10 dB down, about
    // 3162.
    Write("a.wav", Wave(1, 44100, 16, Constant16(44100, 10000)));
    int i = ovSound::LoadObject("a.wav", 2);
    ovSound::PlayLoop(i, 0);
    double full = Rms(hl::RenderAudio(100), 0, 2);
    ovSound::Stop(i, 0);
    ovSound::SetVolume(i, -10, 1);
    ovSound::PlayLoop(i, 1);
    double down = Rms(hl::RenderAudio(100), 0, 2);
    EXPECT_NEAR(full, 10000, 2);
    EXPECT_NEAR(20 * std::log10(down / full), -10.0, 0.05);
}

TEST_F(SoundObjectsTest, PanFullLeftSilencesTheRightChannel)
{
    Write("a.wav", Wave(1, 44100, 16, Constant16(44100, 8000)));
    int i = ovSound::LoadObject("a.wav", 1);
    // Full left sends the whole level to the left channel and exactly nothing to the right.
    ovSound::PanLeft(i, 0);
    ovSound::PlayLoop(i, 0);
    auto out = hl::RenderAudio(100);
    EXPECT_NEAR(Rms(out, 0, 2), 8000, 2);
    EXPECT_EQ(Rms(out, 1, 2), 0.0);
}

TEST_F(SoundObjectsTest, DoublingTheFrequencyPlaysTheDataTwiceAsFast)
{
    Write("a.wav", Wave(1, 22050, 16, Constant16(22050, 5000)));  // one second
    int i = ovSound::LoadObject("a.wav", 1);
    // SetFrequency and AddFrequency give 44050. The buffer is then set to 44100 directly, so the
    // 22050 frames end after 0.5 s, that is 22050 output frames.
    ovSound::SetFrequency(i, 220, 0);  // 22050 + 22000 Hz
    ovSound::AddFrequency(i, 0, 0);
    ovSound::SoundObjects[i].copies[0].buffer->SetFrequency(44100);
    ovSound::Play(i, 0);
    auto out = hl::RenderAudio(1000);
    ASSERT_EQ(out.size(), 2u * 44100);
    // 1000 ms of stereo at 44100 is 88200 samples. Frames before 22000 carry the data and frames
    // after 22100 are silent, so the edge is kept out of both checks.
    EXPECT_NEAR(Rms(std::vector<std::int16_t>(out.begin(), out.begin() + 2 * 22000), 0, 2), 5000, 2);
    EXPECT_EQ(Rms(std::vector<std::int16_t>(out.begin() + 2 * 22100, out.end()), 0, 2), 0.0);
    EXPECT_FALSE(Playing(i, 0));  // played once, ended after half a second
}

TEST_F(SoundObjectsTest, EachCopyHoldsItsSamplesOnceAndReleaseFreesThem)
{
    const int frames = 50000;  // 100000 bytes of 16-bit mono samples
    WriteShort("a.wav", frames);
    ASSERT_EQ(hl::SoundBufferBytes(), 0u);
    int i = ovSound::LoadObject("a.wav", 10);
    ASSERT_EQ(i, 0);
    // Ten copies each hold their own 100000 bytes, 1000000 in all, and release returns all of
    // them.
    EXPECT_EQ(hl::SoundBufferBytes(), 10u * frames * 2);
    ovSound::ReleaseObject(i);
    EXPECT_EQ(hl::SoundBufferBytes(), 0u);
}
