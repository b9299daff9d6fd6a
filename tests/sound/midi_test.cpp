// MIDI music: the sequencer's command strings, the window procedure's
// handling of the end-of-piece notification, and the synthesiser's sound in
// the headless mix. MIDI files are written by the tests.

#include "app/shell_internal.h"
#include "platform/mci.h"
#include "platform/window.h"
#include "sound/texts.h"
#include "tests/sound/midi_writer.h"
#include "tests/sound/sound_fixture.h"
#include "tests/support/program.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace hl = ovPlatform::headless;

namespace {

using ovtest::Ev;
using ovtest::kMillisecondTempo;
using ovtest::MidiFile;
using ovtest::Rest;
using ovtest::Track;

class MidiTest : public ovtest::SoundTest {
protected:
    bool OpenDevice() override { return false; }

    void SetUp() override
    {
        ovtest::SoundTest::SetUp();
        hl::SetMidiSoundFont("");  // timing only, unless a test asks for sound
        WNDCLASSA wc{};
        wc.lpfnWndProc = ovSystem::shell::WindowProcedure;
        wc.lpszClassName = "MIDITEST";
        ASSERT_NE(RegisterClassA(&wc), 0);
        ovSystem::WindowHandle =
            CreateWindowExA(0, "MIDITEST", "midi", WS_POPUP, 0, 0, 180, 360, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(ovSystem::WindowHandle, nullptr);
        ovSound::InitMidi();
    }

    // Lets the message loop run: notifications due by the clock are posted
    // and the window procedure handles them.
    static void Pump()
    {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    }
    static void RunFor(std::uint32_t ms)
    {
        hl::Advance(ms);
        Pump();
    }

    // The notification codes waiting in the queue, without handling them.
    static std::vector<WPARAM> QueuedNotifications()
    {
        std::vector<WPARAM> codes;
        std::vector<MSG> taken;
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == MM_MCINOTIFY) codes.push_back(m.wParam);
            taken.push_back(m);
        }
        for (const MSG& t : taken) PostMessageA(t.hwnd, t.message, t.wParam, t.lParam);
        return codes;
    }

    // The commands sent since the last call.
    std::vector<std::string> Sent()
    {
        std::vector<std::string> out;
        const auto& all = hl::MciCommands();
        for (std::size_t i = seen; i < all.size(); ++i) out.push_back(all[i].command);
        seen = all.size();
        return out;
    }
    DWORD LastResult() { return hl::MciCommands().empty() ? 0 : hl::MciCommands().back().result; }

    static std::string Mode()
    {
        char reply[32] = {};
        if (mciSendStringA("status midi mode", reply, sizeof(reply), nullptr) != 0) return "(none)";
        return reply;
    }
    std::string OpenCommand(const std::string& name)
    {
        return "open \"" + std::string(ovSystem::BasePath(0)) + name + "\" type sequencer alias midi";
    }

    std::size_t seen = 0;
};

const std::vector<std::string> kRestart{"status midi mode", "seek midi to start", "play midi notify"};
const std::vector<std::string> kClose{"stop midi", "close midi"};

}  // namespace

TEST_F(MidiTest, PlayOpensSeeksAndPlaysWithTheWindowNotified)
{
    Write("a.mid", Rest(100));
    ovSound::PlayMidi("a.mid", 1);
    EXPECT_EQ(Sent(), (std::vector<std::string>{OpenCommand("a.mid"), "seek midi to start", "play midi notify"}));
    EXPECT_EQ(LastResult(), 0u);
    EXPECT_EQ(ovSound::MidiOpen, 1);
    EXPECT_EQ(Mode(), "playing");
    Sent();
    // The piece lasts 100 ms on the sequencer's clock, and not a millisecond less.
    RunFor(99);
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    hl::Advance(1);
    EXPECT_EQ(QueuedNotifications(), std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL});
}

TEST_F(MidiTest, WithRepeatThePieceStartsAgainAtEveryEnd)
{
    Write("a.mid", Rest(100));
    ovSound::PlayMidi("a.mid", 1);
    Sent();
    for (int round = 0; round < 3; ++round) {
        RunFor(100);
        EXPECT_EQ(Sent(), kRestart) << "round " << round;
        EXPECT_EQ(Mode(), "playing");
        Sent();
    }
    EXPECT_EQ(ovSound::MidiOpen, 1);
}

TEST_F(MidiTest, CancelledRepeatEndsOnceAndCloses)
{
    Write("a.mid", Rest(100));
    ovSound::PlayMidi("a.mid", 1);
    RunFor(150);  // one restart
    ovSound::CancelMidiRepeat();
    Sent();
    RunFor(100);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"status midi mode", "stop midi", "close midi"}));
    EXPECT_EQ(ovSound::MidiOpen, 0);
    RunFor(1000);
    EXPECT_EQ(Sent(), std::vector<std::string>{});
}

TEST_F(MidiTest, PlayingAnotherPieceClosesTheFirstAndItsAbortedNotificationRestartsNothing)
{
    Write("a.mid", Rest(100));
    Write("b.mid", Rest(300));
    ovSound::PlayMidi("a.mid", 1);
    RunFor(50);
    Sent();
    ovSound::PlayMidi("b.mid", 1);
    std::vector<std::string> expected = kClose;
    expected.insert(expected.end(), {OpenCommand("b.mid"), "seek midi to start", "play midi notify"});
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(QueuedNotifications(), std::vector<WPARAM>{MCI_NOTIFY_ABORTED});
    RunFor(100);  // a's end time passes; only b is open
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    EXPECT_EQ(Mode(), "playing");
    Sent();
    RunFor(200);
    EXPECT_EQ(Sent(), kRestart);  // b's own end
}

TEST_F(MidiTest, StopTwiceSendsStopAndCloseOnce)
{
    Write("a.mid", Rest(100));
    ovSound::PlayMidi("a.mid", 0);
    Sent();
    ovSound::StopMidi();
    ovSound::StopMidi();
    EXPECT_EQ(Sent(), kClose);
    EXPECT_EQ(ovSound::MidiOpen, 0);
    EXPECT_EQ(QueuedNotifications(), std::vector<WPARAM>{MCI_NOTIFY_ABORTED});
    RunFor(500);
    EXPECT_EQ(Sent(), std::vector<std::string>{});
}

TEST_F(MidiTest, SpacesInTheFolderAndTheNameOpenTheFile)
{
    std::filesystem::create_directories(dir / "my game");
    hl::SetExecutablePath((dir / "my game" / "program").string());
    Write("my game/my song.mid", Rest(100));
    ovSound::PlayMidi("my song.mid", 1);
    std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], "open \"" + (dir / "my game" / "my song.mid").string() + "\" type sequencer alias midi");
    EXPECT_EQ(hl::MciCommands()[0].result, 0u);
    EXPECT_EQ(Mode(), "playing");
}

TEST_F(MidiTest, AMissingFileLeavesTheFlagSetAndNeverNotifies)
{
    ovSound::PlayMidi("none.mid", 1);
    ASSERT_EQ(hl::MciCommands().size(), 3u);
    EXPECT_EQ(hl::MciCommands()[0].result, MCIERR_FILE_NOT_FOUND);
    EXPECT_EQ(ovSound::MidiOpen, 1);
    EXPECT_EQ(ovSound::MidiRepeat, 1);
    Sent();
    hl::Advance(60000);
    EXPECT_EQ(QueuedNotifications(), std::vector<WPARAM>{});
    Pump();
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    EXPECT_TRUE(hl::Boxes().empty());
}

TEST_F(MidiTest, OpenCommandsThatWouldNotFitOrBreakTheQuotesAreRefusedWithABox)
{
    Write("a.mid", Rest(100));
    ovSound::PlayMidi("a.mid", 1);
    Sent();
    // The command's fixed part and the base path leave this many bytes for the name.
    const std::size_t room = 255 - OpenCommand("").size();
    struct Case {
        std::string name;
        bool refused;
        const char* message;
    };
    const Case cases[] = {
        {std::string(room + 1, 'n'), true, ovSound::texts::kPackNameTooLong},
        {std::string(room + 300, 'n'), true, ovSound::texts::kPackNameTooLong},
        {"a\" type waveaudio alias x.mid", true, ovSound::texts::kMidiBadName},
        {std::string(room, 'n'), false, nullptr},  // exactly 255 bytes: sent whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 40));
        std::size_t boxes = BoxCount();
        ovSound::PlayMidi(c.name.c_str(), 0);
        if (c.refused) {
            EXPECT_EQ(Sent(), std::vector<std::string>{});
            ASSERT_EQ(BoxCount(), boxes + 1);
            EXPECT_EQ(LastBox(), Report("ovSound::PlayMidi", c.message));
            EXPECT_EQ(ovSound::MidiRepeat, 1);  // unchanged, and a still plays
            EXPECT_EQ(Mode(), "playing");
            Sent();
        } else {
            std::vector<std::string> sent = Sent();
            ASSERT_EQ(sent.size(), 5u);
            EXPECT_EQ(sent[2], OpenCommand(c.name));
            EXPECT_EQ(sent[2].size(), 255u);
            EXPECT_EQ(BoxCount(), boxes);
        }
    }
}

TEST_F(MidiTest, WithoutABasePathNothingIsOpened)
{
    hl::SetExecutablePath((dir / std::string(250, 'd') / "program").string());  // too long for the base path
    ovSound::PlayMidi("a.mid", 1);
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    EXPECT_EQ(LastBox(), Report("ovSound::PlayMidi", ovSound::texts::kPackNameTooLong));
    EXPECT_EQ(ovSound::MidiOpen, 0);
}

TEST_F(MidiTest, CloseMidiClearsTheFlagSoALateNotificationQueriesNothing)
{
    Write("a.mid", Rest(100));
    ovSound::PlayMidi("a.mid", 1);
    hl::Advance(100);
    EXPECT_EQ(QueuedNotifications(), std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL});  // posted, not yet handled
    ovSound::CloseMidi();
    EXPECT_EQ(ovSound::MidiOpen, 0);
    Sent();
    Pump();
    EXPECT_EQ(Sent(), std::vector<std::string>{});
}

TEST_F(MidiTest, AFailedStatusQueryIsNotTakenForStopped)
{
    Write("a.mid", Rest(100));
    ovSound::PlayMidi("a.mid", 1);
    RunFor(100);  // a successful query replied "stopped" and the piece restarted
    mciSendStringA("close midi", nullptr, 0, nullptr);  // closed behind the engine's back
    Sent();
    PostMessageA(ovSystem::WindowHandle, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 1);
    Pump();
    EXPECT_EQ(Sent(), std::vector<std::string>{"status midi mode"});
    EXPECT_EQ(LastResult(), MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(ovSound::MidiOpen, 1);
}

TEST_F(MidiTest, OnlySuccessfulNotificationsOfAStoppedPieceReachTheRestart)
{
    Write("a.mid", Rest(1000));
    ovSound::PlayMidi("a.mid", 1);
    Sent();
    for (WPARAM code : {MCI_NOTIFY_ABORTED, MCI_NOTIFY_SUPERSEDED, MCI_NOTIFY_FAILURE}) {
        PostMessageA(ovSystem::WindowHandle, MM_MCINOTIFY, code, 1);
        Pump();
        EXPECT_EQ(Sent(), std::vector<std::string>{}) << code;
    }
    // Successful, but the piece still plays: asked, not restarted.
    PostMessageA(ovSystem::WindowHandle, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 1);
    Pump();
    EXPECT_EQ(Sent(), std::vector<std::string>{"status midi mode"});
}

TEST_F(MidiTest, SequencerReadsTempoChangesRunningStatusAndDamagedTracks)
{
    auto length = [&](const std::vector<std::uint8_t>& file) -> long {
        Write("t.mid", file);
        std::string open = "open \"" + (dir / "t.mid").string() + "\" type sequencer alias t";
        if (mciSendStringA(open.c_str(), nullptr, 0, nullptr) != 0) return -1;
        char reply[32] = {};
        mciSendStringA("status t length", reply, sizeof(reply), nullptr);
        mciSendStringA("close t", nullptr, 0, nullptr);
        return std::stol(reply);
    };
    // 480 ticks a quarter at the default 120 a minute: 480 ticks = 500 ms.
    EXPECT_EQ(length(MidiFile(0, 480, {Track({{480, {0x90, 60, 100}}, {0, {0x80, 60, 0}}})})), 500);
    // Running status: the second note has no status byte.
    EXPECT_EQ(length(MidiFile(0, 480, {Track({{0, {0x90, 60, 100}}, {960, {62, 100}}})})), 1000);
    // Format 1: a tempo change in the first track times the second: 480 ticks at
    // 500 ms, then 480 at 250 ms.
    EXPECT_EQ(length(MidiFile(1, 480, {Track({{480, {0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}}}),
                                       Track({{960, {0x90, 60, 100}}})})),
              750);
    // SMPTE: 25 frames of 40 ticks, so 1000 ticks a second.
    EXPECT_EQ(length(MidiFile(0, 0xE728, {Track({{1500, {0x90, 60, 100}}})})), 1500);
    // A track cut off inside an event plays what came before it.
    // (The track claims 100 bytes more than the file holds.)
    std::vector<std::uint8_t> cut = MidiFile(0, 1000, {Track({{0, kMillisecondTempo}, {200, {0x90, 60, 100}}}, false)});
    cut.push_back(0x83);  // a delta time that never ends
    cut[21] = static_cast<std::uint8_t>(cut[21] + 101);
    EXPECT_EQ(length(cut), 200);
    // A data byte with no running status ends the track there.
    EXPECT_EQ(length(MidiFile(0, 1000, {Track({{0, kMillisecondTempo}, {300, {0xFF, 0x01, 0x00}}, {300, {0x40, 0x40}}})})),
              300);
    // Not MIDI files at all, and format 2.
    EXPECT_EQ(length({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}), -1);
    EXPECT_EQ(length({}), -1);
    EXPECT_EQ(length(MidiFile(2, 480, {Track({})})), -1);
    EXPECT_EQ(length(MidiFile(0, 0, {Track({})})), -1);
}

TEST_F(MidiTest, AGeneratedPieceSoundsThroughTheSynthesiserAndEndsWithTheFile)
{
    const std::string font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!std::filesystem::exists(font)) GTEST_SKIP() << "no General MIDI sound font at " << font;
    hl::SetMidiSoundFont(font);
    // Piano: a chord from 100 ms to 400 ms; the file ends at 500 ms.
    Write("tune.mid", MidiFile(0, 1000, {Track({{0, kMillisecondTempo},
                                                {0, {0xC0, 0}},
                                                {100, {0x90, 60, 110}},
                                                {0, {0x90, 64, 110}},
                                                {300, {0x80, 60, 0}},
                                                {0, {0x80, 64, 0}},
                                                {100, {0xFF, 0x01, 0x00}}})}));
    ovSound::PlayMidi("tune.mid", 0);
    ASSERT_TRUE(hl::IsAudioOpen());
    const int rate = hl::AudioOutput().rate;
    auto energy = [&](const std::vector<std::int16_t>& s, int fromMs, int toMs) {
        double sum = 0;
        std::size_t from = static_cast<std::size_t>(fromMs) * rate / 1000 * 2;
        std::size_t to = std::min(s.size(), static_cast<std::size_t>(toMs) * rate / 1000 * 2);
        for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
        return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
    };
    std::vector<std::int16_t> first = hl::RenderAudio(499);
    EXPECT_EQ(energy(first, 0, 100), 0.0);     // nothing before the chord
    EXPECT_GT(energy(first, 110, 400), 300.0);  // the chord
    EXPECT_EQ(QueuedNotifications(), std::vector<WPARAM>{});
    hl::Advance(1);
    EXPECT_EQ(QueuedNotifications(), std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL});
    Sent();
    Pump();
    EXPECT_EQ(Sent(), (std::vector<std::string>{"status midi mode", "stop midi", "close midi"}));
    EXPECT_FALSE(hl::IsAudioOpen());
}

namespace {

const char* const kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

double Rms(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to)
{
    to = std::min(to, s.size());
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// Loud chords on full reverberation and chorus for a second.
std::vector<std::uint8_t> LoudPiece()
{
    std::vector<Ev> ev{{0, kMillisecondTempo}, {0, {0xC0, 48}}, {0, {0xB0, 91, 127}}, {0, {0xB0, 93, 127}},
                       {0, {0xB0, 7, 127}}};
    for (int chord = 0; chord < 4; ++chord) {
        for (int note : {48, 55, 60, 64, 67}) ev.push_back({0, {0x90, static_cast<std::uint8_t>(note + chord), 127}});
        ev.push_back({250, {0xFF, 0x01, 0x00}});
    }
    return MidiFile(0, 1000, {Track(ev)});
}

}  // namespace

TEST_F(MidiTest, ANewPieceStartsFromSilenceAfterTheLastOnesReverberation)
{
    if (!std::filesystem::exists(kSoundFont)) GTEST_SKIP() << "no General MIDI sound font at " << kSoundFont;
    hl::SetMidiSoundFont(kSoundFont);
    Write("loud.mid", LoudPiece());
    Write("rest.mid", Rest(500));
    // Stopped while it sounds (StopMidi), and closed as the next piece opens (PlayMidi).
    for (bool stopFirst : {true, false}) {
        SCOPED_TRACE(stopFirst ? "StopMidi, then 10 s" : "the next piece at once");
        ovSound::PlayMidi("loud.mid", 0);
        std::vector<std::int16_t> loud = hl::RenderAudio(900);
        ASSERT_GT(Rms(loud, 0, loud.size()), 1000.0);
        if (stopFirst) {
            ovSound::StopMidi();
            hl::RenderAudio(10000);
        }
        ovSound::PlayMidi("rest.mid", 0);
        std::vector<std::int16_t> quiet = hl::RenderAudio(100);
        EXPECT_EQ(Rms(quiet, 0, quiet.size()), 0.0);
        EXPECT_EQ(*std::max_element(quiet.begin(), quiet.end()), 0);
        ovSound::StopMidi();
    }
}

namespace {

// Zero crossings of the left channel from frame from to frame to.
int Crossings(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to)
{
    int n = 0;
    for (std::size_t i = from + 1; i < to && 2 * i < s.size(); ++i)
        if ((s[2 * (i - 1)] < 0) != (s[2 * i] < 0)) ++n;
    return n;
}

// The pitch of the left channel from frame from to frame to, in Hz: the lag
// (between 2 and 20 ms) at which the signal best matches itself.
double Pitch(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to, int rate)
{
    std::size_t best = 0;
    double bestScore = -1;
    for (std::size_t lag = static_cast<std::size_t>(rate) / 500; lag <= static_cast<std::size_t>(rate) / 50; ++lag) {
        double sum = 0, energy = 0;
        for (std::size_t i = from; i + lag < to && 2 * (i + lag) < s.size(); ++i) {
            sum += static_cast<double>(s[2 * i]) * s[2 * (i + lag)];
            energy += static_cast<double>(s[2 * (i + lag)]) * s[2 * (i + lag)];
        }
        double score = energy > 0 ? sum / std::sqrt(energy) : 0;
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best ? static_cast<double>(rate) / static_cast<double>(best) : 0;
}

}  // namespace

class MidiSoundTest : public MidiTest {
protected:
    void SetUp() override
    {
        MidiTest::SetUp();
        if (!std::filesystem::exists(kSoundFont)) GTEST_SKIP() << "no General MIDI sound font at " << kSoundFont;
        hl::SetMidiSoundFont(kSoundFont);
    }

public:
    std::vector<std::int16_t> Play(const std::vector<Ev>& events, std::uint32_t ms)
    {
        std::vector<Ev> all{{0, kMillisecondTempo}};
        all.insert(all.end(), events.begin(), events.end());
        all.push_back({ms, {0xFF, 0x01, 0x00}});
        Write("s.mid", MidiFile(0, 1000, {Track(all)}));
        ovSound::PlayMidi("s.mid", 0);
        std::vector<std::int16_t> out = hl::RenderAudio(ms);
        ovSound::StopMidi();
        return out;
    }
    int Rate() const { return hl::AudioOutput().rate; }
};

TEST_F(MidiSoundTest, ANoteStartsOnItsMillisecond)
{
    // One tick is one millisecond: the note is due at frame 123 ms x rate.
    // The synthesiser renders in blocks of 64 frames, so it sounds within one block.
    for (std::uint32_t at : {0u, 1u, 123u, 250u}) {
        SCOPED_TRACE(at);
        std::vector<std::int16_t> s = Play({{0, {0xC0, 80}}, {at, {0x90, 69, 127}}}, at + 100);
        std::size_t due = static_cast<std::size_t>(at) * Rate() / 1000;
        std::size_t first = 0;
        while (2 * first < s.size() && s[2 * first] == 0 && s[2 * first + 1] == 0) ++first;
        EXPECT_GE(first, due);
        EXPECT_LE(first, due + 64);
    }
}

TEST_F(MidiSoundTest, ProgramControllersDrumChannelAndPitchBendReachTheSynthesiser)
{
    const std::uint32_t ms = 400;
    auto tone = [&](std::vector<Ev> before, std::uint8_t channel, std::uint8_t note) {
        before.push_back({0, {static_cast<std::uint8_t>(0x90 | channel), note, 110}});
        return Play(before, ms);
    };
    const std::size_t from = static_cast<std::size_t>(Rate()) / 10, to = static_cast<std::size_t>(Rate()) * 3 / 10;
    const std::size_t ms5 = static_cast<std::size_t>(Rate()) / 200, ms50 = static_cast<std::size_t>(Rate()) / 20;
    // A square lead on A 440, plain and bent.
    const std::vector<std::int16_t> plain = tone({{0, {0xC0, 80}}}, 0, 69);
    EXPECT_NEAR(Pitch(plain, from, to, Rate()), 440.0, 440.0 * 0.015);
    // Pitch bend: 0x3000 (data 0x00, 0x60) is +1 semitone of the default +-2.
    std::vector<std::int16_t> bent = tone({{0, {0xC0, 80}}, {0, {0xE0, 0x00, 0x60}}}, 0, 69);
    EXPECT_NEAR(Pitch(bent, from, to, Rate()), 466.16, 466.16 * 0.015);
    // The piano (program 0) on the same note: fewer zero crossings than the
    // square's, and it dies away where the lead swells.
    std::vector<std::int16_t> piano69 = tone({{0, {0xC0, 0}}}, 0, 69);
    EXPECT_GT(Crossings(plain, from, to), Crossings(piano69, from, to) * 3 / 2);
    const std::size_t early = static_cast<std::size_t>(Rate()) / 20, late = static_cast<std::size_t>(Rate()) * 3 / 10;
    EXPECT_GT(Rms(plain, 2 * late, 2 * (late + early * 2)), Rms(plain, 2 * early, 2 * early * 3));
    EXPECT_LT(Rms(piano69, 2 * late, 2 * (late + early * 2)), Rms(piano69, 2 * early, 2 * early * 3) * 0.7);
    // Volume 0 (controller 7) silences the channel; expression 0 (11) too.
    EXPECT_EQ(Rms(tone({{0, {0xC0, 80}}, {0, {0xB0, 7, 0}}}, 0, 69), 0, 100000), 0.0);
    EXPECT_EQ(Rms(tone({{0, {0xC0, 80}}, {0, {0xB0, 11, 0}}}, 0, 69), 0, 100000), 0.0);
    // Channel 10 (status 0x99) is the drum kit, whatever its program: key 38
    // is a snare there (noise: many zero crossings) and a piano's low D on channel 2.
    std::vector<std::int16_t> drum = tone({{0, {0xC9, 0}}}, 9, 38);
    std::vector<std::int16_t> piano = tone({{0, {0xC1, 0}}}, 1, 38);
    EXPECT_GT(Rms(drum, 0, drum.size()), 100.0);
    EXPECT_GT(Crossings(drum, ms5, ms50), Crossings(piano, ms5, ms50) * 3 / 2);
}

TEST_F(MidiTest, RepeatValuesOtherThanOneCloseThePieceAtItsEnd)
{
    Write("a.mid", Rest(100));
    for (int repeat : {0, 2, -1, 255}) {
        SCOPED_TRACE(repeat);
        ovSound::PlayMidi("a.mid", repeat);
        EXPECT_EQ(ovSound::MidiRepeat, repeat);
        Sent();
        RunFor(100);
        EXPECT_EQ(Sent(), (std::vector<std::string>{"status midi mode", "stop midi", "close midi"}));
        EXPECT_EQ(ovSound::MidiOpen, 0);
    }
}

// A piece of length zero with repeat on: every restart's end is noticed by
// the clock, never inside the play, so the frame loop goes on running.
namespace {
unsigned midiFrames = 0;
void MidiStartup()
{
    ovSound::InitMidi();
    ovSystem::SceneNumber = 1;
}
void CountFrame() { ++midiFrames; }
void NoKeys(int) {}
void NoActivate(int) {}
const ovSystem::detail::Application kMidiApp = {MidiStartup, NoActivate, NoKeys, {nullptr, CountFrame}};
}  // namespace

TEST_F(MidiTest, AZeroLengthPieceOnRepeatLetsEveryFrameRun)
{
    ovPlatform::Stop();  // the program makes its own window
    ASSERT_TRUE(ovPlatform::Start("headless"));
    hl::SetExecutablePath((dir / "program").string());
    hl::SetMidiSoundFont("");
    Write("empty.mid", MidiFile(0, 480, {Track({})}));
    ovtest::RunProgram(kMidiApp, [](unsigned frame) {
        if (frame == 2) ovSound::PlayMidi("empty.mid", 1);
        hl::Advance(10);
    }, 30);
    EXPECT_GE(midiFrames, 28u);
    std::size_t plays = std::count_if(hl::MciCommands().begin(), hl::MciCommands().end(),
                                      [](const hl::MciRecord& r) { return r.command == "play midi notify"; });
    EXPECT_GE(plays, 20u);       // it does loop,
    EXPECT_LE(plays, midiFrames);  // at most once a frame
}
