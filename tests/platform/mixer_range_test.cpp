// The mixer at the limits of its sample range: full-scale signals that
// swing from one end to the other between neighbouring frames, resampled,
// must come out as the plain 64-bit interpolation gives them.

#include "platform/dsound.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace hl = ovPlatform::headless;

namespace {

// Each test gets a started headless platform and a sound device; TearDown releases any buffer left
// in `buffer` before the device, then stops the platform.
class MixerRangeTest : public ::testing::Test {
protected:
    IDirectSound* device = nullptr;
    IDirectSoundBuffer* buffer = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(ovPlatform::Start("headless"));
        ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    }
    void TearDown() override
    {
        if (buffer) buffer->Release();
        if (device) device->Release();
        ovPlatform::Stop();
    }

    // A looping buffer of the given bytes, played at frequency.
    void Play(int channels, int bits, const std::vector<std::uint8_t>& bytes, DWORD frequency)
    {
        WAVEFORMATEX f{};
        f.wFormatTag = WAVE_FORMAT_PCM;
        f.nChannels = static_cast<WORD>(channels);
        f.nSamplesPerSec = 44100;
        f.wBitsPerSample = static_cast<WORD>(bits);
        f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
        f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
        // DSBCAPS_CTRLFREQUENCY is what lets SetFrequency change the playback rate; the buffer's
        // nominal rate stays 44100.
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLFREQUENCY | DSBCAPS_GLOBALFOCUS,
                          static_cast<DWORD>(bytes.size()), 0, &f};
        ASSERT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        void *p1, *p2;
        DWORD n1, n2;
        // The lock covers the whole buffer from offset 0, so all bytes are copied into the first
        // region.
        ASSERT_EQ(buffer->Lock(0, static_cast<DWORD>(bytes.size()), &p1, &n1, &p2, &n2, 0), DS_OK);
        std::copy(bytes.begin(), bytes.end(), static_cast<std::uint8_t*>(p1));
        ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
        ASSERT_EQ(buffer->SetFrequency(frequency), DS_OK);
        ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    }
};

}  // namespace

TEST_F(MixerRangeTest, FullScaleSwingsInterpolateWithoutWrapping)
{
    // Frames alternate between the two ends of the range; at 3/4 speed the
    // output falls at fractions 0, 3/4, 1/2, 1/4 between them.
    struct Case {
        const char* what;
        int channels;
        int bits;
    } cases[] = {{"16-bit mono", 1, 16}, {"16-bit stereo", 2, 16}, {"8-bit mono", 1, 8}, {"8-bit stereo", 2, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int frames = 64;
        std::vector<std::int32_t> left(frames), right(frames);  // as the mixer reads them
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < frames; ++i) {
            for (int ch = 0; ch < c.channels; ++ch) {
                // In stereo the right channel is a half-cycle out of phase with the left, so both
                // ends are tested on each side.
                const bool high = (i + ch) % 2 == 0;  // the right side swings the other way
                std::int32_t value;
                if (c.bits == 16) {
                    value = high ? 32767 : -32768;
                    // 16-bit samples are written low byte first.
                    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
                    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
                } else {
                    bytes.push_back(high ? 255 : 0);
                    // 8-bit samples are unsigned around 128 and widened by 256, so 255 reads as
                    // 32512 and 0 as -32768.
                    value = ((high ? 255 : 0) - 128) * 256;
                }
                (ch == 0 ? left : right)[static_cast<std::size_t>(i)] = value;
            }
            if (c.channels == 1) right[static_cast<std::size_t>(i)] = left[static_cast<std::size_t>(i)];
        }
        // 33075 is three quarters of 44100, which gives the 3/4 speed.
        Play(c.channels, c.bits, bytes, 33075);
        const auto out = hl::RenderAudio(10);  // 441 output frames
        // The output is interleaved left, right, so 441 frames hold 882 values.
        ASSERT_EQ(out.size(), 2u * 441);
        // Step is in 32.32 fixed point; 33075 / 44100 is exactly 0.75, so step is 3221225472 with
        // no rounding drift.
        const std::uint64_t step = (std::uint64_t{33075} << 32) / 44100;
        for (std::size_t i = 0; i < 441; ++i) {
            const std::uint64_t position = step * i;
            const std::size_t index = static_cast<std::size_t>(position >> 32) % frames;
            const std::size_t next = (index + 1) % frames;
            // Only the top 16 bits of the fraction are used; at i = 1 that is 0xC000.
            const std::int64_t frac = static_cast<std::int64_t>((position >> 16) & 0xFFFF);
            const auto lerp = [&](const std::vector<std::int32_t>& s) {
                // The difference can reach 65535, which times a 16-bit fraction overflows 32 bits.
                // For 32767 to -32768 at 0xC000 it is -3221176320, shifted down to -49152
                // (floored), giving -16385.
                return s[index] + ((static_cast<std::int64_t>(s[next]) - s[index]) * frac >> 16);
            };
            ASSERT_EQ(out[2 * i], lerp(left)) << "frame " << i;
            ASSERT_EQ(out[2 * i + 1], lerp(right)) << "frame " << i;
        }
        // The buffer is released per case so the next Play creates a fresh one; nulling it keeps
        // TearDown from releasing it again.
        buffer->Release();
        buffer = nullptr;
    }
}
