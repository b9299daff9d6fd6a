// benchmarks/bench_midi.cpp - the MIDI sequencer's synthesiser against
// FluidSynth rendering the same file by itself.
//
// The piece is written here: 16 channels of General MIDI (15 instruments
// and the drum channel), each channel striking a note or a two-note chord
// every eighth note at 120 beats a minute, with pan, volume and pitch-bend
// messages, for two minutes. One iteration makes one second of 16-bit
// stereo 44.1 kHz music:
//   * Engine_MidiSecond   the engine's path: ovSound::PlayMidi, then the
//                         headless sound device mixing one second of the
//                         virtual clock (the sequencer sends the messages at
//                         their frames, the synthesiser renders between them,
//                         the mixer adds and converts);
//   * Fluid_WriteS16Second  FluidSynth's own MIDI player with the same file,
//                         sound font and settings, rendered by
//                         fluid_synth_write_s16.
// Both use the sound font the desktop backend loads (TimGM6mb when it is
// installed). The piece starts again when it ends. core_percent is
// the processor time per second of music, as a share of one core; voices
// (anchor only) the mean number of voices sounding.

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "sound/sound.h"
#include "system/system.h"

#include <benchmark/benchmark.h>
#include <fluidsynth.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 120;

void VarLen(std::vector<std::uint8_t>& v, std::uint32_t x)
{
    std::uint8_t b[4];
    int n = 0;
    do {
        b[n++] = static_cast<std::uint8_t>(x & 0x7F);
        x >>= 7;
    } while (x);
    while (n > 1) v.push_back(static_cast<std::uint8_t>(b[--n] | 0x80));
    v.push_back(b[0]);
}

// A format 1 file: a tempo track, then one track a channel.
std::vector<std::uint8_t> Piece()
{
    const int division = 480, eighth = 240;
    const int steps = kSeconds * 4;  // eighth notes at 120 a minute
    const std::uint8_t programs[16] = {0, 4, 19, 24, 32, 40, 42, 48, 56, 0, 61, 65, 71, 73, 80, 89};
    const int scale[8] = {0, 2, 4, 5, 7, 9, 11, 12};
    std::vector<std::uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 17, division >> 8, division & 0xFF};
    auto addTrack = [&](const std::vector<std::uint8_t>& body) {
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        for (int i = 3; i >= 0; --i) file.push_back(static_cast<std::uint8_t>(body.size() >> (8 * i)));
        file.insert(file.end(), body.begin(), body.end());
    };
    addTrack({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00});
    for (int ch = 0; ch < 16; ++ch) {
        std::vector<std::uint8_t> t;
        auto event = [&](std::uint32_t delta, std::initializer_list<int> bytes) {
            VarLen(t, delta);
            for (int b : bytes) t.push_back(static_cast<std::uint8_t>(b));
        };
        event(0, {0xC0 | ch, programs[ch]});
        event(0, {0xB0 | ch, 7, 70});
        event(0, {0xB0 | ch, 10, (ch * 8) & 0x7F});
        std::uint32_t pending = 0;
        for (int s = 0; s < steps; ++s) {
            int root = ch == 9 ? (s % 2 ? 38 : 36) + (s % 4 == 3 ? 6 : 0)
                               : 36 + (ch % 5) * 7 + scale[(s * 3 + ch) % 8];
            bool chord = ch != 9 && s % 2 == 0;
            if (s % 16 == 8 && ch != 9) {
                event(pending, {0xE0 | ch, 0x00, 0x48});
                pending = 0;
            }
            event(pending, {0x90 | ch, root, 80 + (s % 4) * 10});
            if (chord) event(0, {0x90 | ch, root + 4, 70});
            event(eighth - 20, {0x80 | ch, root, 0});
            if (chord) event(0, {0x80 | ch, root + 4, 0});
            pending = 20;
        }
        event(pending, {0xFF, 0x2F, 0x00});
        addTrack(t);
    }
    return file;
}

std::string SoundFont()
{
    for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                             "/usr/share/sounds/sf2/FluidR3_GM.sf2"})
        if (std::filesystem::exists(path)) return path;
    return "";
}

double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

void Engine_MidiSecond(benchmark::State& state)
{
    namespace hl = ovPlatform::headless;
    const std::string font = SoundFont();
    if (font.empty()) {
        state.SkipWithError("no General MIDI sound font installed");
        return;
    }
    ovPlatform::Start("headless");
    char folder[] = "/tmp/ovbench-midi-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    hl::SetExecutablePath(std::string(folder) + "/program");
    {
        std::vector<std::uint8_t> bytes = Piece();
        std::ofstream(std::string(folder) + "/piece.mid", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    hl::SetMidiSoundFont(font);
    ovSound::InitMidi();
    ovSound::PlayMidi("piece.mid", 1);
    std::uint32_t played = 0;
    double cpu = 0;
    for (auto _ : state) {
        double before = ProcessSeconds();
        std::vector<std::int16_t> out = hl::RenderAudio(1000);
        cpu += ProcessSeconds() - before;
        benchmark::DoNotOptimize(out.data());
        if (out.size() != static_cast<std::size_t>(kRate) * 2) {
            state.SkipWithError("the sound device is not playing the piece");
            break;
        }
        if (++played % kSeconds == 0) ovSound::PlayMidi("piece.mid", 1);  // from the start again
    }
    state.counters["core_percent"] = played ? 100.0 * cpu / played : 0.0;
    ovSound::StopMidi();
    ovPlatform::Stop();
    std::filesystem::remove_all(folder);
}
BENCHMARK(Engine_MidiSecond)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void Fluid_WriteS16Second(benchmark::State& state)
{
    const std::string font = SoundFont();
    if (font.empty()) {
        state.SkipWithError("no General MIDI sound font installed");
        return;
    }
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kRate);
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_synth_sfload(synth, font.c_str(), 1);
    std::vector<std::uint8_t> bytes = Piece();
    fluid_player_t* player = new_fluid_player(synth);
    fluid_player_add_mem(player, bytes.data(), bytes.size());
    fluid_player_set_loop(player, -1);
    fluid_player_play(player);
    std::vector<std::int16_t> out(static_cast<std::size_t>(kRate) * 2);
    std::uint32_t played = 0;
    long voices = 0;
    double cpu = 0;
    for (auto _ : state) {
        double before = ProcessSeconds();
        fluid_synth_write_s16(synth, kRate, out.data(), 0, 2, out.data(), 1, 2);
        cpu += ProcessSeconds() - before;
        benchmark::DoNotOptimize(out.data());
        ++played;
        voices += fluid_synth_get_active_voice_count(synth);
    }
    state.counters["core_percent"] = played ? 100.0 * cpu / played : 0.0;
    state.counters["voices"] = played ? static_cast<double>(voices) / played : 0.0;  // sounding at the end of each second
    fluid_player_stop(player);
    delete_fluid_player(player);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
}
BENCHMARK(Fluid_WriteS16Second)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
