// examples/sound/sound_example.cpp - sound objects, copies, echo, pan and a
// streamed sound.
//
// The sounds are made by the program itself: at load it writes two WAVE
// files beside the executable, a short blip and a six-second hum, and packs
// the hum into SOUND.PAK with the engine's pack writer, since only pack
// entries of five seconds or more can be streamed; it also writes a short
// MIDI tune. Space plays the blip with three echoes; Left and Right pan it;
// M starts and stops the tune, which repeats; the hum plays all the time.

#include "sound_example.h"

#include <draw/draw.h>
#include <draw/text/text.h>
#include <platform/window.h>
#include <sound/sound.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace sound_example {

int Blip = -1;
int Hum = -1;
int Pan = 0;

namespace {

enum Scene { kLoad = 1, kPlay = 2 };

std::string BesideExecutable(const char* name) { return std::string(ovSystem::BasePath(0)) + name; }

void Put32(std::FILE* f, std::uint32_t v)
{
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

// A 22050 Hz, 16-bit mono WAVE file of a sine tone fading out over its length.
bool WriteTone(const char* name, double hertz, double seconds, double amplitude)
{
    const std::uint32_t rate = 22050;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        double fade = 1.0 - static_cast<double>(i) / static_cast<double>(samples.size());
        samples[i] = static_cast<std::int16_t>(32767.0 * amplitude * fade * std::sin(2.0 * M_PI * hertz * t));
    }
    std::FILE* f = std::fopen(BesideExecutable(name).c_str(), "wb");
    if (!f) return false;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    Put32(f, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    Put32(f, 16);
    Put32(f, 1 | (1u << 16));  // PCM, one channel
    Put32(f, rate);
    Put32(f, rate * 2);        // bytes per second
    Put32(f, 2 | (16u << 16)); // block align 2, 16 bits
    std::fwrite("data", 1, 4, f);
    Put32(f, dataBytes);
    std::fwrite(samples.data(), 2, samples.size(), f);
    return std::fclose(f) == 0;
}

// A format-0 MIDI file: C, D, E, G as quarter notes at 120 beats a minute
// (two seconds), on a piano.
bool WriteTune(const char* name)
{
    std::vector<unsigned char> track = {0x00, 0xC0, 0x00};  // program change: acoustic grand piano
    for (unsigned char note : {60, 62, 64, 67}) {
        const unsigned char on[] = {0x00, 0x90, note, 0x60, 0x60, 0x80, note, 0x40};  // 96 ticks = one quarter
        track.insert(track.end(), on, on + sizeof(on));
    }
    const unsigned char end[] = {0x00, 0xFF, 0x2F, 0x00};
    track.insert(track.end(), end, end + sizeof(end));
    std::FILE* f = std::fopen(BesideExecutable(name).c_str(), "wb");
    if (!f) return false;
    const unsigned char header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    std::fwrite(header, 1, sizeof(header), f);
    const std::uint32_t n = static_cast<std::uint32_t>(track.size());
    const unsigned char length[] = {static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
                                    static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)};
    std::fwrite(length, 1, 4, f);
    std::fwrite(track.data(), 1, track.size(), f);
    return std::fclose(f) == 0;
}

void Startup()
{
    ovDraw::Screen(320, 240, 1);
    ovSystem::SceneNumber = kLoad;
}

void Activate(int) {}

void KeyHandler(int key)
{
    if (key == VK_ESCAPE) ovSystem::Quit();
    if (key == 'M') {
        if (ovSound::MidiOpen) ovSound::StopMidi();
        else ovSound::PlayMidi("TUNE.MID", 1);  // 1: starts again at its end
    }
    if (Blip < 0) return;  // indices are the caller's to check: -1 is no object
    switch (key) {
    case VK_SPACE:
        // The next copy in rotation, and an echo starts. Starting an echo
        // resets every copy's frequency, pan and volume, so the pan comes after.
        ovSound::Play(Blip, -2);
        ovSound::SetPan(Blip, Pan, -1);
        break;
    case VK_LEFT:
        Pan = Pan - 50 < -100 ? -100 : Pan - 50;
        ovSound::SetPan(Blip, Pan, -1);  // -1: every copy
        break;
    case VK_RIGHT:
        Pan = Pan + 50 > 100 ? 100 : Pan + 50;
        ovSound::SetPan(Blip, Pan, -1);
        break;
    default:
        break;
    }
}

void LoadScene()
{
    WriteTone("BLIP.WAV", 880.0, 0.15, 0.8);
    WriteTone("HUM.WAV", 110.0, 6.0, 0.2);
    WriteTune("TUNE.MID");
    std::remove(BesideExecutable("SOUND.PAK").c_str());  // AppendWave appends
    ovSound::AppendWave("SOUND.PAK", "HUM.WAV");

    Blip = ovSound::LoadObject("BLIP.WAV", 4);  // four copies; a positive count can echo
    ovSound::SetPack("SOUND.PAK");
    Hum = ovSound::LoadStream("HUM.WAV", 0);    // loops back to the start of the data
    ovSound::PlayLoop(Hum, 0);
    ovSystem::SceneNumber = kPlay;
}

void PlayScene()
{
    if (Blip >= 0) ovSound::Echo(Blip, kEchoIntervalMs, kEchoes, 10);  // each echo 10 (x 100) quieter
    ovSound::Streaming();  // refill the hum's ring

    ovDraw::Clear();
    ovDraw::Text(8, 8, "スペース：鳴らす　←→：左右　M：音楽");
    ovDraw::Print(8, 28, "パン %d", Pan);
    if (Blip < 0 || Hum < 0) ovDraw::Text(8, 48, "音が出ません");
    ovDraw::Flip();
}

}  // namespace

const ovSystem::Application Application = {
    Startup, Activate, KeyHandler, {nullptr, LoadScene, PlayScene}, "Sound", 320, 240,
};

}  // namespace sound_example
