// The sound example on the headless backend: the streamed hum plays centred
// and keeps being refilled; the blip panned left sounds in the left channel,
// and its echo sounds further copies.

#include "sound_example.h"

#include <platform/headless/headless.h>
#include <platform/window.h>
#include <sound/sound.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

namespace hl = ovPlatform::headless;

class SoundExampleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ovSystem::StartHeadless());
        char pattern[] = "/tmp/ovsound_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        hl::SetExecutablePath(folder_ + "/sound");  // the example writes its sounds beside it
    }
    void TearDown() override
    {
        ovSystem::StopHeadless();
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }
    std::string folder_;
};

struct Levels {
    double left = 0, right = 0;
};

Levels Measure(std::uint32_t ms)
{
    std::vector<std::int16_t> out = hl::RenderAudio(ms);
    Levels l;
    const int channels = hl::AudioOutput().channels;
    for (std::size_t i = 0; i + 1 < out.size(); i += static_cast<std::size_t>(channels)) {
        l.left += std::abs(out[i]);
        l.right += std::abs(out[i + (channels == 2 ? 1 : 0)]);
    }
    return l;
}

TEST_F(SoundExampleTest, StreamBlipPanAndEcho)
{
    using sound_example::Blip;
    using sound_example::Hum;
    Levels humOnly, withBlip;
    std::set<int> copiesHeard;
    DWORD lastRead = 0;
    int refills = 0, loops = 0;
    hl::SetFrameHook([&](unsigned frame) {
        if (frame == 5) {
            humOnly = Measure(100);
            hl::PressKey(VK_LEFT);
            hl::PressKey(VK_LEFT);  // -100: hard left
            hl::PressKey(VK_SPACE);
        }
        if (frame == 7) withBlip = Measure(60);
        if (frame >= 7 && frame < 60) {
            for (int k = 0; k < ovSound::SoundObjects[Blip].copyCount; ++k) {
                DWORD status = 0;
                ovSound::SoundObjects[Blip].copies[k].buffer->GetStatus(&status);
                if (status & DSBSTATUS_PLAYING) copiesHeard.insert(k);
            }
        }
        if (frame >= 2) {
            DWORD read = ovSound::SoundObjects[Hum].stream.readCount;  // bytes read from the pack so far
            if (read != lastRead) ++refills;
            if (read < lastRead) ++loops;
            lastRead = read;
        }
        if (frame > 400) hl::PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(ovSystem::RunHeadless(sound_example::Application, 0, nullptr), 0);
    ASSERT_GE(Blip, 0);
    ASSERT_GE(Hum, 0);
    EXPECT_TRUE(hl::Boxes().empty());

    // The hum alone: audible, the same in both channels.
    EXPECT_GT(humOnly.left, 1000.0);
    EXPECT_NEAR(humOnly.left, humOnly.right, humOnly.left * 0.05);
    // The blip panned hard left adds to the left channel only.
    EXPECT_EQ(sound_example::Pan, -100);
    EXPECT_GT(withBlip.left, 3.0 * withBlip.right);
    // The first play and three echoes, each on the next copy in rotation.
    EXPECT_EQ(copiesHeard, (std::set<int>{0, 1, 2, 3}));
    // Six seconds of data through a four-second ring, two seconds a refill:
    // in about seven seconds it is refilled several times and starts over.
    EXPECT_GE(refills, 3);
    EXPECT_EQ(loops, 1);
}

TEST_F(SoundExampleTest, TuneRepeatsUntilStopped)
{
    hl::SetFrameHook([&](unsigned frame) {
        if (frame == 10) hl::PressKey('M');    // two-second tune, repeating
        if (frame == 340) hl::PressKey('M');   // stopped after five and a half seconds
        if (frame > 500) hl::PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(ovSystem::RunHeadless(sound_example::Application, 0, nullptr), 0);
    int opens = 0, plays = 0, closes = 0;
    for (const hl::MciRecord& r : hl::MciCommands()) {
        EXPECT_EQ(r.result, 0u) << r.command;
        if (r.command.rfind("open ", 0) == 0 && r.command.find("TUNE.MID") != std::string::npos) ++opens;
        if (r.command == "play midi notify") ++plays;
        if (r.command == "close midi") ++closes;
    }
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(plays, 3) << "started, then again at 2 and 4 seconds";
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(ovSound::MidiOpen, 0);
}

}  // namespace
