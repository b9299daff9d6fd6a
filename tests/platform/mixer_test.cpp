// The software mixer, sample for sample against a plain model: volume and
// pan gains, rate conversion with linear interpolation, the seam of a loop,
// the end of a one-shot buffer, 8- and 16-bit data, mono and stereo data and
// output, several voices summed and clamped.
//
// The model follows each output frame on its own, the way the device is
// described: a 32.32 fixed-point position advancing by frequency / rate,
// linear interpolation with a 16-bit fraction towards the next frame (the
// loop start after the last frame of a looping buffer; the last frame
// itself for a one-shot buffer), 16.16 gains of 10^(dB / 20) rounded to
// nearest, products floored, a stereo sum clamped to 16 bits. It computes
// in 64 bits, so no intermediate value can overflow. (At unity gain a
// wrapped interpolation product would wrap back in the gain product, so the
// full-scale cases play a little below unity.)

#include "platform/dsound.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace hl = ovPlatform::headless;

namespace {

enum class Signal { Ramp, Noise, FullScale, Constant };

struct Voice {
    int bits;
    int channels;
    DWORD frequency;  // the data's rate, and the playback frequency
    LONG volume;      // hundredths of a decibel, -10000..0
    LONG pan;         // -10000 (left) .. 10000 (right)
    bool looping;
    Signal signal;
    DWORD frames;
};

struct Case {
    const char* name;
    std::vector<Voice> voices;
    hl::AudioOutputFormat output;
    std::uint32_t ms;  // how long to render
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Data bytes of a voice: every frame different for ramps and noise; the
// full-scale signal alternates between the extremes of the format.
std::vector<std::uint8_t> MakeData(const Voice& v, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> bytes;
    const DWORD samples = v.frames * v.channels;
    for (DWORD i = 0; i < samples; ++i) {
        int s = 0;  // as a 16-bit value
        switch (v.signal) {
        case Signal::Ramp: s = static_cast<int>((i * 97) % 60000) - 30000; break;
        case Signal::Noise: s = static_cast<int>(rng() % 65536) - 32768; break;
        case Signal::FullScale: s = ((i / v.channels) % 2) ? 32767 : -32768; break;
        case Signal::Constant: s = 20000; break;
        }
        if (v.bits == 8) {
            bytes.push_back(static_cast<std::uint8_t>((s >> 8) + 128));
        } else {
            bytes.push_back(static_cast<std::uint8_t>(s & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
        }
    }
    return bytes;
}

// The data's sample as a 16-bit value.
std::int64_t DataSample(const Voice& v, const std::vector<std::uint8_t>& data, DWORD frame, int channel)
{
    const int c = v.channels == 2 ? channel : 0;
    const std::size_t at = (static_cast<std::size_t>(frame) * v.channels + c) * (v.bits / 8);
    if (v.bits == 8) return (static_cast<std::int64_t>(data[at]) - 128) * 256;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8)));
}

// 16.16 fixed point of 10^(hundredths / 2000): 0 at -10000 and below.
std::int64_t Gain(LONG hundredths)
{
    if (hundredths <= -10000) return 0;
    if (hundredths >= 0) return 65536;
    return std::llround(65536.0 * std::pow(10.0, hundredths / 2000.0));
}

std::int64_t FloorShift16(std::int64_t x) { return x >= 0 ? x / 65536 : -((-x + 65535) / 65536); }

// What the device plays for the case: interleaved 16-bit samples of the
// output (8-bit output widened back by 256, as the backend reports it).
std::vector<std::int16_t> Model(const Case& c, const std::vector<std::vector<std::uint8_t>>& data)
{
    const std::size_t frames = static_cast<std::size_t>(c.output.rate) * c.ms / 1000;
    std::vector<std::int64_t> left(frames, 0), right(frames, 0);
    for (std::size_t n = 0; n < c.voices.size(); ++n) {
        const Voice& v = c.voices[n];
        const std::int64_t volume = Gain(v.volume);
        const std::int64_t gain[2] = {volume * (v.pan > 0 ? Gain(-v.pan) : 65536) / 65536,
                                      volume * (v.pan < 0 ? Gain(v.pan) : 65536) / 65536};
        const std::uint64_t end = static_cast<std::uint64_t>(v.frames) << 32;
        const std::uint64_t step =
            std::max<std::uint64_t>(1, (static_cast<std::uint64_t>(v.frequency) << 32) / c.output.rate);
        std::uint64_t position = 0;
        for (std::size_t k = 0; k < frames; ++k) {
            if (position >= end) {
                if (!v.looping) break;
                position -= end;
            }
            const DWORD index = static_cast<DWORD>(position >> 32);
            const std::int64_t fraction = static_cast<std::int64_t>((position >> 16) & 0xFFFF);
            for (int ch = 0; ch < 2; ++ch) {
                const std::int64_t s0 = DataSample(v, data[n], index, ch);
                std::int64_t s1 = s0;
                if (index + 1 < v.frames) s1 = DataSample(v, data[n], index + 1, ch);
                else if (v.looping) s1 = DataSample(v, data[n], 0, ch);
                const std::int64_t s = s0 + FloorShift16((s1 - s0) * fraction);
                (ch == 0 ? left : right)[k] += FloorShift16(s * gain[ch]);
            }
            position += step;
        }
    }
    auto clamp = [](std::int64_t s) { return std::clamp<std::int64_t>(s, -32768, 32767); };
    std::vector<std::int16_t> out;
    for (std::size_t k = 0; k < frames; ++k) {
        std::int64_t l = clamp(left[k]), r = clamp(right[k]);
        if (c.output.channels == 1) {
            const std::int64_t sum = left[k] + right[k];
            l = clamp(sum >= 0 ? sum / 2 : -(-sum / 2));  // halved towards zero
        }
        for (std::int64_t s : c.output.channels == 1 ? std::vector<std::int64_t>{l} : std::vector<std::int64_t>{l, r}) {
            if (c.output.bits == 8) s = FloorShift16(s * 256) * 256;  // the top byte only
            out.push_back(static_cast<std::int16_t>(s));
        }
    }
    return out;
}

// Index of the first differing sample, or -1.
long FirstDifference(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(n);
}

class MixerTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { ASSERT_TRUE(ovPlatform::Start("headless")); }
    void TearDown() override
    {
        for (IDirectSoundBuffer* b : buffers) b->Release();
        if (primary) primary->Release();
        if (device) device->Release();
        ovPlatform::Stop();
    }
    IDirectSound* device = nullptr;
    IDirectSoundBuffer* primary = nullptr;
    std::vector<IDirectSoundBuffer*> buffers;
};

TEST_P(MixerTest, OutputMatchesThePlainModel)
{
    const Case& c = GetParam();
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    const hl::AudioOutputFormat start = hl::AudioOutput();
    if (c.output.rate != start.rate || c.output.channels != start.channels || c.output.bits != start.bits) {
        ASSERT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
        DSBUFFERDESC pd{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
        ASSERT_EQ(device->CreateSoundBuffer(&pd, &primary, nullptr), DS_OK);
        const WORD align = static_cast<WORD>(c.output.channels * c.output.bits / 8);
        WAVEFORMATEX f{WAVE_FORMAT_PCM, static_cast<WORD>(c.output.channels), static_cast<DWORD>(c.output.rate),
                       static_cast<DWORD>(c.output.rate) * align, align, static_cast<WORD>(c.output.bits), 0};
        ASSERT_EQ(primary->SetFormat(&f), DS_OK);
    }
    std::vector<std::vector<std::uint8_t>> data;
    for (const Voice& v : c.voices) {
        data.push_back(MakeData(v, static_cast<unsigned>(data.size() + 1)));
        const WORD align = static_cast<WORD>(v.channels * v.bits / 8);
        // The data's own rate is 22050 Hz; the playback frequency is set apart,
        // so the conversion follows the frequency and not the format.
        WAVEFORMATEX f{WAVE_FORMAT_PCM, static_cast<WORD>(v.channels), 22050, 22050u * align, align,
                       static_cast<WORD>(v.bits), 0};
        const DWORD flags = DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;
        DSBUFFERDESC d{sizeof(DSBUFFERDESC), flags, static_cast<DWORD>(data.back().size()), 0, &f};
        IDirectSoundBuffer* b = nullptr;
        ASSERT_EQ(device->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
        buffers.push_back(b);
        void *p1, *p2;
        DWORD n1, n2;
        ASSERT_EQ(b->Lock(0, d.dwBufferBytes, &p1, &n1, &p2, &n2, 0), DS_OK);
        ASSERT_EQ(n1, d.dwBufferBytes);
        std::copy(data.back().begin(), data.back().end(), static_cast<std::uint8_t*>(p1));
        ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
        ASSERT_EQ(b->SetFrequency(v.frequency), DS_OK);
        ASSERT_EQ(b->SetVolume(v.volume), DS_OK);
        ASSERT_EQ(b->SetPan(v.pan), DS_OK);
    }
    for (std::size_t n = 0; n < buffers.size(); ++n)
        ASSERT_EQ(buffers[n]->Play(0, 0, c.voices[n].looping ? DSBPLAY_LOOPING : 0), DS_OK);

    const std::vector<std::int16_t> played = hl::RenderAudio(c.ms);
    const std::vector<std::int16_t> expected = Model(c, data);
    ASSERT_EQ(played.size(), expected.size());
    const long at = FirstDifference(played, expected);
    EXPECT_EQ(at, -1) << "first difference at output frame " << at / c.output.channels << ", channel "
                      << at % c.output.channels << ": played " << played[at] << ", model " << expected[at];
}

constexpr hl::AudioOutputFormat kStereo16{44100, 2, 16};

// Voices: bits, channels, frequency, volume, pan, looping, signal, frames.
const Case kCases[] = {
    {"Stereo16AtTheOutputRatePlaysOnceThenSilence", {{16, 2, 44100, 0, 0, false, Signal::Noise, 9000}}, kStereo16, 300},
    {"Mono16VolumeAndPanRight", {{16, 1, 44100, -1000, 2500, false, Signal::Ramp, 20000}}, kStereo16, 300},
    {"Mono8HalfRateInterpolatesAndHoldsTheLastFrame", {{8, 1, 22050, 0, -1800, false, Signal::Ramp, 3001}}, kStereo16,
     300},
    {"Stereo8OddRateLoopsAcrossTheSeam", {{8, 2, 30011, -300, 700, true, Signal::Noise, 1237}}, kStereo16, 300},
    {"Stereo16FasterThanTheOutputLoops", {{16, 2, 61000, -600, -1500, true, Signal::Ramp, 5003}}, kStereo16, 300},
    {"FullScaleMono16Interpolated", {{16, 1, 30011, -100, 0, false, Signal::FullScale, 8000}}, kStereo16, 200},
    {"FullScaleStereo16LoopSeam", {{16, 2, 33333, -50, 400, true, Signal::FullScale, 777}}, kStereo16, 200},
    {"FullScaleStereo8Interpolated", {{8, 2, 17000, -20, -300, true, Signal::FullScale, 501}}, kStereo16, 200},
    {"SilentVolumeAndHardPanMuteTheirSides",
     {{16, 1, 44100, -10000, 0, true, Signal::Noise, 1000}, {16, 2, 22050, 0, -10000, true, Signal::Ramp, 3000}},
     kStereo16, 200},
    {"TwoVoicesSumAndClamp",
     {{16, 1, 44100, 0, 0, true, Signal::Constant, 1000}, {16, 2, 32000, 0, 0, true, Signal::Noise, 2001}}, kStereo16,
     200},
    {"MonoEightBitOutputAtAnotherRate", {{16, 2, 44100, -200, 900, true, Signal::Noise, 4000}}, {22050, 1, 8}, 300},
    {"MonoSixteenBitOutputHalvesTheSum", {{16, 2, 11025, 0, 0, false, Signal::Ramp, 2500}}, {11025, 1, 16}, 300},
};

INSTANTIATE_TEST_SUITE_P(, MixerTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
