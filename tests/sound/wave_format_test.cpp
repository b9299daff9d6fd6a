// The one check of a WAVE format record: every reader refuses the same
// formats, and a stored byte rate is never trusted to size anything.

#include "tests/sound/sound_fixture.h"

#include "platform/mmio.h"

#include <cstring>

using namespace ovtest;
namespace hl = ovPlatform::headless;

namespace {

// A 16-bit mono 22050 Hz WAVE image whose format fields are then overwritten.
struct Fields {
    const char* what;
    int channels;
    std::uint32_t rate;
    std::uint32_t byteRate;
    int align;
    int bits;
};

std::vector<std::uint8_t> WaveWith(const Fields& f, int frames)
{
    std::vector<std::uint8_t> fmt;
    Put16(fmt, 1);
    Put16(fmt, static_cast<std::uint16_t>(f.channels));
    Put32(fmt, f.rate);
    Put32(fmt, f.byteRate);
    Put16(fmt, static_cast<std::uint16_t>(f.align));
    Put16(fmt, static_cast<std::uint16_t>(f.bits));
    std::vector<std::uint8_t> chunks;
    PutChunk(chunks, "fmt ", fmt);
    PutChunk(chunks, "data", Constant16(frames, 1000));
    return Riff(chunks);
}

class WaveFormatTest : public SoundTest {};

TEST_F(WaveFormatTest, AbsurdFormatsAreRefusedByEveryReader)
{
    const Fields refused[] = {
        {"rate 0", 1, 0, 0, 2, 16},
        {"rate below the device's range", 1, 99, 198, 2, 16},
        {"rate above the device's range", 1, 100001, 200002, 2, 16},
        {"no channels", 0, 22050, 44100, 2, 16},
        {"three channels", 3, 22050, 132300, 6, 16},
        {"12 bits", 1, 22050, 44100, 2, 12},
        {"block alignment 0", 1, 22050, 0, 0, 16},
        {"block alignment that is not a frame", 1, 22050, 66150, 3, 16},
    };
    for (const Fields& f : refused) {
        SCOPED_TRACE(f.what);
        Write("BAD.WAV", WaveWith(f, 100));
        hl::ClearBoxes();
        EXPECT_EQ(ovSound::LoadObject("BAD.WAV", 1), -1);
        EXPECT_EQ(BoxCount(), 1u);
        std::string path = (dir / "BAD.WAV").string();
        EXPECT_EQ(sndPlaySoundA(path.c_str(), SND_SYNC), FALSE);
        ASSERT_FALSE(hl::SystemSounds().empty());
        EXPECT_FALSE(hl::SystemSounds().back().played);
    }
}

TEST_F(WaveFormatTest, StoredByteRateIsNotTrusted)
{
    // 6 s of 16-bit mono at 1000 Hz: 2000 bytes a second, whatever the record says.
    for (std::uint32_t stored : {0u, 1u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(stored);
        Write("ODD.WAV", WaveWith(Fields{"", 1, 1000, stored, 2, 16}, 6000));
        std::string path = (dir / "ODD.WAV").string();
        ASSERT_EQ(sndPlaySoundA(path.c_str(), SND_SYNC), TRUE);
        EXPECT_EQ(hl::SystemSounds().back().lengthMs, 6000u);

        int index = ovSound::LoadObject("ODD.WAV", 1);
        ASSERT_GE(index, 0);
        ovSound::ReleaseObject(index);

        ovSound::Convert("ODD.PAK", "", 1);
        ovSound::SetPack("ODD.PAK");
        int stream = ovSound::LoadStream("ODD.WAV", 0);
        ASSERT_GE(stream, 0);
        EXPECT_EQ(ovSound::SoundObjects[stream].stream.bufferSize, 8000u);  // 4 s at 2000 bytes a second
        ovSound::ReleaseObject(stream);
    }
}

}  // namespace
