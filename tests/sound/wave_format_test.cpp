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

TEST_F(WaveFormatTest, TheRiffSizeCountsOnlyAsFarAsTheFileGoes)
{
    // 16-bit mono at 1000 Hz, 500 frames: a second's half.
    const std::vector<std::uint8_t> good = Wave(1, 1000, 16, Constant16(500, 1000));
    const std::uint32_t exact = static_cast<std::uint32_t>(good.size() - 8);
    struct Case {
        const char* what;
        std::uint32_t riffSize;
        bool reads;
    };
    const Case cases[] = {
        {"exact", exact, true},
        {"one byte too large", exact + 1, true},
        {"0xFFFFFFFF", 0xFFFFFFFFu, true},
        {"0x7FFFFFFF", 0x7FFFFFFFu, true},
        // Chunks are looked for inside the RIFF chunk; one that starts there
        // is taken as far as it lies inside the file.
        {"ending inside the data chunk", exact - 2, true},
        {"ending before the data chunk", 4 + 24, false},
        {"too small to hold its form type", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> file = good;
        for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<std::uint8_t>(c.riffSize >> (8 * i));
        Write("R.WAV", file);
        hl::ClearBoxes();
        int index = ovSound::LoadObject("R.WAV", 1);
        EXPECT_EQ(index >= 0, c.reads);
        if (index >= 0) {
            EXPECT_EQ(ovSound::SoundObjects[index].baseFrequency, 1000u);
            ovSound::ReleaseObject(index);
        }
        std::string path = (dir / "R.WAV").string();
        EXPECT_EQ(sndPlaySoundA(path.c_str(), SND_SYNC), c.reads ? TRUE : FALSE);
        EXPECT_EQ(hl::SystemSounds().back().lengthMs, c.reads ? 500u : 0u);
        WAVEFORMATEX* format = nullptr;
        BYTE* data = nullptr;
        DWORD formatSize = 0, dataSize = 0;
        EXPECT_EQ(ovSound::ReadWave(path.c_str(), &format, &formatSize, &data, &dataSize), c.reads ? 0 : 1);
        EXPECT_EQ(dataSize, c.reads ? 1000u : 0u);
        std::free(format);
        std::free(data);
    }
}

TEST_F(WaveFormatTest, ANonPcmFormatKeepsItsExtraBytes)
{
    // Tag 2 with cbSize 256 and its 256 extra bytes: the block is 18 + 256
    // bytes, the extra bytes as they were. Sound objects refuse it; ReadWave reads it.
    std::vector<std::uint8_t> fmt = PcmFormat(1, 22050, 16);
    fmt[0] = 2;
    Put16(fmt, 256);
    for (int i = 0; i < 256; ++i) fmt.push_back(static_cast<std::uint8_t>(i ^ 0x5A));
    std::vector<std::uint8_t> chunks;
    PutChunk(chunks, "fmt ", fmt);
    PutChunk(chunks, "data", Constant16(10, 1));
    Write("X.WAV", Riff(chunks));
    WAVEFORMATEX* format = nullptr;
    BYTE* data = nullptr;
    DWORD formatSize = 0, dataSize = 0;
    std::string path = (dir / "X.WAV").string();
    ASSERT_EQ(ovSound::ReadWave(path.c_str(), &format, &formatSize, &data, &dataSize), 0);
    ASSERT_EQ(formatSize, 18u + 256u);
    EXPECT_EQ(format->wFormatTag, 2);
    EXPECT_EQ(format->cbSize, 256);
    EXPECT_EQ(std::memcmp(reinterpret_cast<const BYTE*>(format) + 18, fmt.data() + 18, 256), 0);
    EXPECT_EQ(dataSize, 20u);
    std::free(format);
    std::free(data);
    // cbSize claiming more than the chunk holds: not a WAVE file.
    std::vector<std::uint8_t> longer = Riff(chunks);
    longer[20 + 16] = 0x01;  // cbSize 257
    longer[20 + 17] = 0x01;
    Write("Y.WAV", longer);
    path = (dir / "Y.WAV").string();
    EXPECT_EQ(ovSound::ReadWave(path.c_str(), &format, &formatSize, &data, &dataSize), 1);
}

TEST_F(WaveFormatTest, ChunksMustLieInsideTheFile)
{
    // The data chunk claims two bytes more than the file holds; the fmt chunk
    // comes last and claims more than the file holds.
    std::vector<std::uint8_t> dataLong = Wave(1, 1000, 16, Constant16(500, 1000));
    std::uint32_t dataSize = 1002;
    for (int i = 0; i < 4; ++i) dataLong[40 + i] = static_cast<std::uint8_t>(dataSize >> (8 * i));
    std::vector<std::uint8_t> chunks;
    PutChunk(chunks, "data", Constant16(500, 1000));
    PutChunk(chunks, "fmt ", PcmFormat(1, 1000, 16), 20);
    std::vector<std::uint8_t> fmtLong = Riff(chunks);
    for (const auto* file : {&dataLong, &fmtLong}) {
        Write("C.WAV", *file);
        EXPECT_EQ(ovSound::LoadObject("C.WAV", 1), -1);
        std::string path = (dir / "C.WAV").string();
        EXPECT_EQ(sndPlaySoundA(path.c_str(), SND_SYNC), FALSE);
    }
}

}  // namespace
