// WAVE files as current tools write them: IEEE float and
// WAVE_FORMAT_EXTENSIBLE become the engine's PCM at load; big-endian and
// compressed files are refused with the reason on the error line.

#include "tests/sound/sound_fixture.h"

#include "sound/texts.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace ovtest;
namespace hl = ovPlatform::headless;

namespace {

// The IEEE float format tag of the WAVE standard; PCM is tag 1.
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;

// A format chunk: tag, channels, 22050 Hz, bits; for EXTENSIBLE the
// sub-format tag in the standard GUID.
std::vector<std::uint8_t> Format(std::uint16_t tag, int channels, int bits, std::uint16_t subTag = 0)
{
    std::vector<std::uint8_t> f;
    // Bytes per frame, by integer division: 2 channels of 64 bits give 16, but the 4-bit ADPCM
    // case below gives 1 * 4 / 8 = 0.
    const int align = channels * bits / 8;
    Put16(f, tag);
    Put16(f, static_cast<std::uint16_t>(channels));
    Put32(f, 22050);
    Put32(f, static_cast<std::uint32_t>(22050 * align));
    Put16(f, static_cast<std::uint16_t>(align));
    Put16(f, static_cast<std::uint16_t>(bits));
    if (tag == kExtensible) {
        Put16(f, 22);
        Put16(f, static_cast<std::uint16_t>(bits));  // valid bits
        Put32(f, channels == 2 ? 3u : 4u);             // channel mask
        Put16(f, subTag);
        PutBytes(f, {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    } else if (tag != 1) {
        // Non-PCM tags get the 18-byte form with a zero extension size, while tag 1 keeps the bare
        // 16-byte form.
        Put16(f, 0);
    }
    return f;
}

// Only a "fmt " chunk and then a "data" chunk, with nothing else between them.
std::vector<std::uint8_t> File(const std::vector<std::uint8_t>& format, const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> chunks;
    PutChunk(chunks, "fmt ", format);
    PutChunk(chunks, "data", data);
    return Riff(chunks);
}

// Copies the values' bytes in host order, which is WAVE's little-endian layout only on a
// little-endian host.
template <typename T>
std::vector<std::uint8_t> Raw(std::initializer_list<T> values)
{
    std::vector<std::uint8_t> out(values.size() * sizeof(T));
    std::memcpy(out.data(), std::data(values), out.size());
    return out;
}

// Reads the loader's output as native 16-bit samples; size / 2 drops a trailing odd byte.
std::vector<std::int16_t> Samples16(const BYTE* data, DWORD size)
{
    std::vector<std::int16_t> out(size / 2);
    std::memcpy(out.data(), data, out.size() * 2);
    return out;
}

class WaveTodayTest : public SoundTest {};

}  // namespace

TEST_F(WaveTodayTest, FloatAndExtensibleSamplesBecomePcm)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<std::uint8_t> format;
        std::vector<std::uint8_t> data;
        int channels, bits;
        std::vector<std::int16_t> pcm16;  // bits 16
        std::vector<std::uint8_t> pcm8;   // bits 8
    } cases[] = {
        {"float 32", Format(kFloat, 1, 32), Raw<float>({0.0f, 0.5f, -1.0f, 2.0f, -7.0f, nan, 1.0f / 32767}), 1, 16,
         {0, 16384, -32767, 32767, -32767, 0, 1}, {}},
        {"float 64 stereo", Format(kFloat, 2, 64), Raw<double>({0.25, -0.25, 1.5, -0.5}), 2, 16, {8192, -8192, 32767, -16384}, {}},
        {"extensible PCM 16", Format(kExtensible, 2, 16, 1), Raw<std::int16_t>({1, -2, 300, -32768}), 2, 16, {1, -2, 300, -32768}, {}},
        {"extensible PCM 24", Format(kExtensible, 1, 24, 1), {0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF}, 1, 16,
         {0x1234, -32768, -1}, {}},
        {"extensible PCM 32", Format(kExtensible, 1, 32, 1), Raw<std::int32_t>({0x12345678, -65536}), 1, 16, {0x1234, -1}, {}},
        {"extensible float 32", Format(kExtensible, 1, 32, 3), Raw<float>({-0.5f}), 1, 16, {-16384}, {}},
        {"extensible PCM 8", Format(kExtensible, 1, 8, 1), {0x00, 0x80, 0xFF}, 1, 8, {}, {0x00, 0x80, 0xFF}},
        {"a frame cut short is dropped", Format(kFloat, 2, 32), Raw<float>({0.5f, 0.5f, 0.5f}), 2, 16, {16384, 16384}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("T.WAV", File(c.format, c.data));
        WAVEFORMATEX* format = nullptr;
        DWORD formatSize = 0, dataSize = 0;
        BYTE* data = nullptr;
        // 0 means success; the format and data blocks come back owned by the caller and are
        // released with std::free at the end of each case.
        ASSERT_EQ(ovSound::ReadWave((dir / "T.WAV").c_str(), &format, &formatSize, &data, &dataSize), 0);
        // 18 bytes is the WAVEFORMATEX size with cbSize 0, so every case must come back as plain
        // PCM.
        EXPECT_EQ(formatSize, 18u);
        EXPECT_EQ(format->wFormatTag, 1);
        EXPECT_EQ(format->nChannels, c.channels);
        EXPECT_EQ(format->nSamplesPerSec, 22050u);
        EXPECT_EQ(format->wBitsPerSample, c.bits);
        EXPECT_EQ(format->nBlockAlign, c.channels * c.bits / 8);
        EXPECT_EQ(format->nAvgBytesPerSec, 22050u * format->nBlockAlign);
        EXPECT_EQ(format->cbSize, 0);
        if (c.bits == 16) EXPECT_EQ(Samples16(data, dataSize), c.pcm16);
        else EXPECT_EQ(std::vector<std::uint8_t>(data, data + dataSize), c.pcm8);
        std::free(format);
        std::free(data);
    }
    // And they load and play as any PCM file.
    Write("F.WAV", File(Format(kFloat, 1, 32), Raw<float>({0.1f, 0.2f, 0.3f, 0.4f})));
    // Clears the recorded boxes first so the count that follows covers only this load.
    hl::ClearBoxes();
    EXPECT_GE(ovSound::LoadObject("F.WAV", 1), 0);
    EXPECT_EQ(BoxCount(), 0u);
}

TEST_F(WaveTodayTest, BigEndianAndCompressedFilesAreRefusedWithTheReasonOnTheLine)
{
    // A valid PCM file whose RIFF id alone is changed; the samples stay little-endian, so only the
    // header marks it big-endian.
    std::vector<std::uint8_t> rifx = Wave(1, 22050, 16, Constant16(10, 5));
    std::memcpy(rifx.data(), "RIFX", 4);
    Write("BIG.WAV", rifx);
    Write("ADPCM.WAV", File(Format(2, 1, 4), std::vector<std::uint8_t>(64, 0x11)));
    // The expected line names the compression by the sub-format tag inside the EXTENSIBLE header,
    // not by the outer tag.
    Write("ODD.WAV", File(Format(kExtensible, 1, 16, 0x55), Constant16(4, 1)));
    const struct {
        const char* name;
        std::string line;
    } cases[] = {
        {"BIG.WAV", "ovSound::LoadObject: BIG.WAV: RIFX (big-endian) WAVE is not supported"},
        {"ADPCM.WAV", "ovSound::LoadObject: ADPCM.WAV: compressed WAVE (MS ADPCM) is not supported"},
        {"ODD.WAV", "ovSound::LoadObject: ODD.WAV: compressed WAVE (MPEG Layer 3) is not supported"},
        {"NONE.WAV", "ovSound::LoadObject: NONE.WAV: no such file beside the executable (" + dir.string() + ")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hl::ClearBoxes();
        EXPECT_EQ(ovSound::LoadObject(c.name, 1), -1);
        EXPECT_EQ(BoxCount(), 1u);  // the box the engine always showed
        // The error line carries the specific reason, while the box text is checked separately
        // below.
        EXPECT_EQ(std::string(ovSystem::LastError()), c.line);
    }
    // NONE.WAV comes last in the table, so the box left over is the missing-file report.
    EXPECT_EQ(LastBox(), Report("ovSound::LoadObject", ovSound::texts::kWaveResourceMissing));
}
