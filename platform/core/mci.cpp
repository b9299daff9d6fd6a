// platform/core/mci.cpp - the MCI sequencer: command strings, the piece's
// clock and notifications, and the General MIDI synthesiser that sounds it.
//
// Two clocks, one piece. The engine's side keeps time with the sequencer's
// millisecond clock (the backend's, or the virtual one): a playing piece is
// at position + (now - play start), and the moment that reaches its length
// the piece stops and its notification is posted. That check runs when the
// message loop pumps (SequencerPoll) and before every command, so the end of
// a piece is only ever noticed by the clock, at least a millisecond after
// its play. The sound side runs inside the mixer's render pass (the SDL audio
// thread, or the headless mixer pulled up to the virtual clock): it counts
// rendered frames from the play's start, sends each channel message to the
// synthesiser at its frame and renders the synthesiser between them. The two
// meet at every play, stop, seek and close, which the engine hands to the
// renderer under the sequencer's lock after bringing the mixer up to the
// present. Lock order: the mixer's lock, then the sequencer's.
//
// LIMITATIONS: one sequencer device open at a time; time format
// milliseconds; "play ... from / to" and "wait" are not understood
// (MCIERR_UNRECOGNIZED_KEYWORD). The first open loads the whole sound font
// while the caller waits.
// DEPENDENCIES: FluidSynth (synthesiser only: no audio driver, no player),
// the mixer's source hook (platform/audio_driver.h), the file layer.

#include "platform/mci.h"

#include "platform/audio_driver.h"
#include "platform/core/mci_internal.h"
#include "platform/core/midi_file.h"
#include "platform/files.h"
#include "platform/media_driver.h"
#include "platform/window.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace ovPlatform::detail {
namespace {

constexpr LPARAM kDeviceId = 1;
constexpr std::size_t kChunk = 1024;      // frames rendered by the synthesiser at a time
constexpr float kOutputScale = 32768.0f;  // synthesiser output (+-1.0) to the accumulator's 16-bit scale

enum class Mode { Stopped, Playing, Paused };

// What the renderer reads and writes; guarded by Sequencer::mutex.
struct RenderState {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    int synthRate = 0;
    const MidiSong* song = nullptr;
    bool playing = false;
    std::size_t next = 0;           // the next event to send
    std::uint64_t startTime = 0;    // microseconds: the piece's position at frame 0
    std::uint64_t frames = 0;       // frames rendered since the play began
    int rate = 0;                   // the rate frames counts in
    std::uint64_t tailFrames = 0;   // frames still rendered after the last voice ended (reverb)
    std::vector<float> left, right;
};

struct Sequencer {
    std::mutex mutex;
    RenderState render;
    // Engine thread only.
    bool open = false;
    std::string alias;              // lower case
    MidiSong song;
    bool outputHeld = false;
    Mode mode = Mode::Stopped;
    std::uint64_t position = 0;     // microseconds, while not playing; at playStart while playing
    std::uint32_t playStart = 0;    // the clock at the play
    HWND notifyWindow = nullptr;
    bool notifyPending = false;
    bool synthFailed = false;       // no sound font could be loaded: stay silent
};

Sequencer& Q()
{
    static Sequencer* s = new Sequencer;  // the audio thread may render after statics are gone
    return *s;
}

std::uint32_t ClockNow()
{
    Backend& b = CurrentBackend();
    return b.music ? b.music->Now(b) : b.GetTicks(b);
}

// * * * The renderer (mixer thread, both locks held) * * *

void SendEvent(fluid_synth_t* s, const MidiEvent& e)
{
    int channel = e.status & 0x0F;
    switch (e.status & 0xF0) {
    case 0x80: fluid_synth_noteoff(s, channel, e.data1); break;
    case 0x90:
        if (e.data2) fluid_synth_noteon(s, channel, e.data1, e.data2);
        else fluid_synth_noteoff(s, channel, e.data1);
        break;
    case 0xA0: fluid_synth_key_pressure(s, channel, e.data1, e.data2); break;
    case 0xB0: fluid_synth_cc(s, channel, e.data1, e.data2); break;
    case 0xC0: fluid_synth_program_change(s, channel, e.data1); break;
    case 0xD0: fluid_synth_channel_pressure(s, channel, e.data1); break;
    case 0xE0: fluid_synth_pitch_bend(s, channel, e.data1 | (e.data2 << 7)); break;
    default: break;
    }
}

// The frame (from the play's start) at which an event is due.
std::uint64_t EventFrame(const RenderState& r, std::uint64_t time)
{
    if (time <= r.startTime) return 0;
    return static_cast<std::uint64_t>(static_cast<unsigned __int128>(time - r.startTime) *
                                      static_cast<unsigned>(r.rate) / 1000000u);
}

void RenderSource(std::int32_t* acc, std::size_t frames, int rate)
{
    Sequencer& q = Q();
    std::lock_guard<std::mutex> guard(q.mutex);
    RenderState& r = q.render;
    if (!r.synth || rate <= 0) return;
    if (r.synthRate != rate) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        fluid_synth_set_sample_rate(r.synth, static_cast<float>(rate));
#pragma GCC diagnostic pop
        r.synthRate = rate;
    }
    if (r.rate != rate) {
        if (r.rate > 0) r.frames = r.frames * static_cast<unsigned>(rate) / static_cast<unsigned>(r.rate);
        r.rate = rate;
    }
    if (!r.playing && r.tailFrames == 0) return;
    if (r.left.size() < kChunk) {
        r.left.assign(kChunk, 0.0f);
        r.right.assign(kChunk, 0.0f);
    }
    const std::vector<MidiEvent>* events = r.song ? &r.song->events : nullptr;
    std::size_t done = 0;
    while (done < frames) {
        std::size_t n = std::min(kChunk, frames - done);
        if (r.playing) {
            while (r.next < events->size() && EventFrame(r, (*events)[r.next].time) <= r.frames)
                SendEvent(r.synth, (*events)[r.next++]);
            if (r.next < events->size()) {
                std::uint64_t due = EventFrame(r, (*events)[r.next].time) - r.frames;
                n = static_cast<std::size_t>(std::min<std::uint64_t>(n, due));
            } else {
                // Every message is out: what sounds now rings out as a tail.
                r.playing = false;
                r.tailFrames = static_cast<std::uint64_t>(rate);
            }
        } else if (fluid_synth_get_active_voice_count(r.synth) == 0) {
            n = static_cast<std::size_t>(std::min<std::uint64_t>(n, r.tailFrames));
            r.tailFrames -= n;
        }
        if (n == 0) break;
        fluid_synth_write_float(r.synth, static_cast<int>(n), r.left.data(), 0, 1, r.right.data(), 0, 1);
        std::int32_t* out = acc + 2 * done;
        for (std::size_t i = 0; i < n; ++i) {
            out[2 * i] += static_cast<std::int32_t>(r.left[i] * kOutputScale);
            out[2 * i + 1] += static_cast<std::int32_t>(r.right[i] * kOutputScale);
        }
        r.frames += n;
        done += n;
    }
}

// * * * Handing changes to the renderer (engine thread) * * *

// Brings the synthesiser back to silence: no voice, no controller set, and
// nothing of the last piece left in its effects or its output. The system
// reset leaves the reverberation's and the chorus's delay lines as they
// were; setting the sample rate builds the effects afresh. The synthesiser
// also keeps what is left of the block it last rendered (it renders
// kSynthBlock frames at a time) and hands that out first: one block rendered
// and thrown away takes it out.
void ClearSynth(RenderState& r)
{
    constexpr int kSynthBlock = 64;
    fluid_synth_system_reset(r.synth);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    fluid_synth_set_sample_rate(r.synth, static_cast<float>(r.synthRate));
#pragma GCC diagnostic pop
    float left[kSynthBlock], right[kSynthBlock];
    fluid_synth_write_float(r.synth, kSynthBlock, left, 0, 1, right, 0, 1);
}

// The renderer starts the piece at position (microseconds): the synthesiser
// is reset and every controller, program and bend message before position is
// sent again so the piece sounds as it would have there.
void RenderPlay(Sequencer& q, std::uint64_t position)
{
    MixerSync();
    std::lock_guard<std::mutex> guard(q.mutex);
    RenderState& r = q.render;
    if (!r.synth) return;
    fluid_synth_system_reset(r.synth);
    const auto& events = q.song.events;
    std::size_t i = 0;
    for (; i < events.size() && events[i].time < position; ++i) {
        std::uint8_t kind = events[i].status & 0xF0;
        if (kind == 0xB0 || kind == 0xC0 || kind == 0xE0 || kind == 0xD0) SendEvent(r.synth, events[i]);
    }
    r.song = &q.song;
    r.next = i;
    r.startTime = position;
    r.frames = 0;
    r.playing = true;
    r.tailFrames = 0;
}

// The renderer stops sending; notes are released (stop), or everything the
// piece left sounding is cut (close).
void RenderStop(Sequencer& q, bool cut)
{
    MixerSync();
    std::lock_guard<std::mutex> guard(q.mutex);
    RenderState& r = q.render;
    r.playing = false;
    if (cut) r.song = nullptr;
    if (!r.synth) return;
    if (cut) {
        ClearSynth(r);  // the next piece starts from silence
        r.tailFrames = 0;
    } else {
        fluid_synth_all_notes_off(r.synth, -1);
        r.tailFrames = static_cast<std::uint64_t>(std::max(r.rate, 0));
    }
}

bool FileExists(const char* path)
{
    struct stat st;
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

std::string SoundFontPath()
{
    Backend& b = CurrentBackend();
    if (b.music) return b.music->SoundFont(b);
    return DefaultSoundFont();
}

// Loads the synthesiser once per run; false (and silent from then on) when
// there is no sound font.
bool EnsureSynth(Sequencer& q)
{
    {
        std::lock_guard<std::mutex> guard(q.mutex);
        if (q.render.synth) return true;
    }
    if (q.synthFailed) return false;
    std::string font = SoundFontPath();
    q.synthFailed = true;
    if (font.empty() || !FileExists(font.c_str())) return false;
    // The synthesiser's chatter (missing presets and the like) is no business of the program's.
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    int rate = MixerOutputFormat().rate;
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) return false;
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);  // the sequencer's lock serialises every call
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    // Twice the synthesiser's cautious default: a piece comes out near the
    // level of the sound objects; the mixer clamps what a crowded passage
    // might push past full scale.
    fluid_settings_setnum(settings, "synth.gain", 0.4);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth) {
        delete_fluid_settings(settings);
        return false;
    }
    if (fluid_synth_sfload(synth, font.c_str(), 1) == FLUID_FAILED) {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        return false;
    }
    q.synthFailed = false;
    std::lock_guard<std::mutex> guard(q.mutex);
    q.render.settings = settings;
    q.render.synth = synth;
    q.render.synthRate = rate;
    return true;
}

// * * * The piece's clock (engine thread) * * *

void Post(HWND window, WPARAM code)
{
    if (window) PostMessageA(window, MM_MCINOTIFY, code, kDeviceId);
}

// Answers a pending notification with code (superseded or aborted).
void EndNotification(Sequencer& q, WPARAM code)
{
    if (!q.notifyPending) return;
    q.notifyPending = false;
    Post(q.notifyWindow, code);
}

std::uint64_t CurrentPosition(const Sequencer& q, std::uint32_t now)
{
    if (q.mode != Mode::Playing) return q.position;
    std::uint64_t elapsed = static_cast<std::uint32_t>(now - q.playStart);
    return std::min(q.song.length, q.position + elapsed * 1000u);
}

// The piece has ended when the clock reached its end, and never within the
// millisecond of its play (so a piece of length 0 ends on the next tick).
void CatchUp(Sequencer& q)
{
    if (!q.open || q.mode != Mode::Playing) return;
    std::uint32_t now = ClockNow();
    std::uint32_t elapsed = now - q.playStart;
    if (elapsed == 0 || q.position + std::uint64_t{elapsed} * 1000u < q.song.length) return;
    q.mode = Mode::Stopped;
    q.position = q.song.length;
    if (q.notifyPending) {
        q.notifyPending = false;
        Post(q.notifyWindow, MCI_NOTIFY_SUCCESSFUL);
    }
}

void HaltPlaying(Sequencer& q, Mode mode)
{
    if (q.mode == Mode::Playing) q.position = CurrentPosition(q, ClockNow());
    bool wasPlaying = q.mode == Mode::Playing;
    q.mode = mode;
    if (wasPlaying) RenderStop(q, false);
}

void CloseDevice(Sequencer& q)
{
    if (!q.open) return;
    EndNotification(q, MCI_NOTIFY_ABORTED);
    RenderStop(q, true);
    if (q.outputHeld) MixerReleaseOutput();
    q.outputHeld = false;
    q.open = false;
    q.alias.clear();
    q.song = MidiSong{};
    q.mode = Mode::Stopped;
    q.position = 0;
}

// * * * Command strings * * *

std::string Lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Words separated by blanks; a word in double quotes may hold blanks.
bool Tokenise(const char* command, std::vector<std::string>* words)
{
    const char* p = command;
    while (*p) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        std::string word;
        if (*p == '"') {
            const char* close = std::strchr(p + 1, '"');
            if (!close) return false;
            word.assign(p + 1, close);
            p = close + 1;
        } else {
            while (*p && *p != ' ' && *p != '\t') word.push_back(*p++);
        }
        words->push_back(word);
    }
    return true;
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>* data, MCIERROR* error)
{
    std::FILE* f = OpenFile(path.c_str(), "rb");
    if (!f) {
        *error = MCIERR_FILE_NOT_FOUND;
        return false;
    }
    std::uint8_t buffer[65536];
    std::size_t n;
    *error = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) {
        if (data->size() + n > kMaxMidiFileBytes) {
            *error = MCIERR_INVALID_FILE;
            break;
        }
        data->insert(data->end(), buffer, buffer + n);
    }
    std::fclose(f);
    return *error == 0;
}

MCIERROR OpenCommand(Sequencer& q, const std::vector<std::string>& w)
{
    if (w.size() < 2) return MCIERR_MISSING_PARAMETER;
    std::string path = w[1];
    std::string alias = Lower(path);
    for (std::size_t i = 2; i < w.size(); ++i) {
        std::string k = Lower(w[i]);
        if (k == "type") {
            if (i + 1 >= w.size()) return MCIERR_MISSING_STRING_ARGUMENT;
            if (Lower(w[++i]) != "sequencer") return MCIERR_INVALID_DEVICE_NAME;
        } else if (k == "alias") {
            if (i + 1 >= w.size()) return MCIERR_MISSING_STRING_ARGUMENT;
            alias = Lower(w[++i]);
        } else if (k != "notify" && k != "shareable") {
            return MCIERR_UNRECOGNIZED_KEYWORD;
        }
    }
    if (q.open) return MCIERR_DEVICE_OPEN;
    std::vector<std::uint8_t> data;
    MCIERROR error = 0;
    if (!ReadFile(path, &data, &error)) return error;
    MidiSong song;
    if (!ParseMidiFile(data.data(), data.size(), &song)) return MCIERR_INVALID_FILE;
    q.song = std::move(song);
    q.open = true;
    q.alias = alias;
    q.mode = Mode::Stopped;
    q.position = 0;
    q.notifyPending = false;
    if (EnsureSynth(q) && MixerAcquireOutput()) {
        MixerSetSource(RenderSource);
        q.outputHeld = true;
    }
    return 0;
}

MCIERROR ParseMilliseconds(const std::string& word, std::uint64_t* ms)
{
    if (word.empty() || word.size() > 12) return MCIERR_BAD_INTEGER;
    std::uint64_t v = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return MCIERR_BAD_INTEGER;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    *ms = v;
    return 0;
}

MCIERROR DeviceCommand(Sequencer& q, const std::vector<std::string>& w, HWND callback, std::string* reply)
{
    const std::string verb = Lower(w[0]);
    bool notify = false;
    std::vector<std::string> rest;
    for (std::size_t i = 2; i < w.size(); ++i) {
        std::string k = Lower(w[i]);
        if (k == "notify") notify = true;
        else rest.push_back(k);
    }
    CatchUp(q);
    if (verb == "play") {
        if (!rest.empty()) return MCIERR_UNRECOGNIZED_KEYWORD;
        EndNotification(q, MCI_NOTIFY_SUPERSEDED);
        if (q.mode != Mode::Playing) {
            q.mode = Mode::Playing;
            q.playStart = ClockNow();
            RenderPlay(q, q.position);
        }
        if (notify && callback) {
            q.notifyPending = true;
            q.notifyWindow = callback;
        }
        return 0;  // the end is the clock's to notice
    }
    if (verb == "stop" || verb == "pause") {
        if (!rest.empty()) return MCIERR_UNRECOGNIZED_KEYWORD;
        EndNotification(q, MCI_NOTIFY_ABORTED);
        bool pause = verb == "pause" && q.mode != Mode::Stopped;
        HaltPlaying(q, pause ? Mode::Paused : Mode::Stopped);
    } else if (verb == "resume") {
        if (!rest.empty()) return MCIERR_UNRECOGNIZED_KEYWORD;
        if (q.mode == Mode::Paused) {
            q.mode = Mode::Playing;
            q.playStart = ClockNow();
            RenderPlay(q, q.position);
        }
    } else if (verb == "seek") {
        if (rest.size() != 2 || rest[0] != "to") return rest.empty() ? MCIERR_MISSING_PARAMETER : MCIERR_UNRECOGNIZED_KEYWORD;
        std::uint64_t target;
        if (rest[1] == "start") {
            target = 0;
        } else if (rest[1] == "end") {
            target = q.song.length;
        } else {
            std::uint64_t ms;
            if (MCIERROR e = ParseMilliseconds(rest[1], &ms)) return e;
            target = std::min(q.song.length, ms * 1000u);
        }
        EndNotification(q, MCI_NOTIFY_ABORTED);
        HaltPlaying(q, Mode::Stopped);
        q.position = target;
    } else if (verb == "status") {
        if (rest.size() != 1) return rest.empty() ? MCIERR_MISSING_PARAMETER : MCIERR_UNRECOGNIZED_KEYWORD;
        if (rest[0] == "mode") {
            *reply = q.mode == Mode::Playing ? "playing" : (q.mode == Mode::Paused ? "paused" : "stopped");
        } else if (rest[0] == "length") {
            *reply = std::to_string(q.song.length / 1000u);
        } else if (rest[0] == "position") {
            *reply = std::to_string(CurrentPosition(q, ClockNow()) / 1000u);
        } else if (rest[0] == "ready") {
            *reply = "true";
        } else {
            return MCIERR_UNRECOGNIZED_KEYWORD;
        }
    } else {
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
    if (notify && callback) Post(callback, MCI_NOTIFY_SUCCESSFUL);
    return 0;
}

MCIERROR Execute(const char* command, HWND callback, std::string* reply)
{
    Sequencer& q = Q();
    std::vector<std::string> w;
    if (!command) return MCIERR_MISSING_COMMAND_STRING;
    if (!Tokenise(command, &w)) return MCIERR_MISSING_STRING_ARGUMENT;
    if (w.empty()) return MCIERR_MISSING_COMMAND_STRING;
    std::string verb = Lower(w[0]);
    if (verb == "open") return OpenCommand(q, w);
    static const char* const kVerbs[] = {"play", "stop", "pause", "resume", "seek", "status", "close"};
    if (std::find_if(std::begin(kVerbs), std::end(kVerbs), [&](const char* v) { return verb == v; }) ==
        std::end(kVerbs))
        return MCIERR_UNRECOGNIZED_COMMAND;
    if (w.size() < 2) return MCIERR_MISSING_PARAMETER;
    std::string alias = Lower(w[1]);
    if (verb == "close" && alias == "all") {
        CloseDevice(q);
        return 0;
    }
    if (!q.open || alias != q.alias) return MCIERR_INVALID_DEVICE_NAME;
    if (verb == "close") {
        for (std::size_t i = 2; i < w.size(); ++i)
            if (Lower(w[i]) != "notify") return MCIERR_UNRECOGNIZED_KEYWORD;
        CloseDevice(q);
        return 0;
    }
    return DeviceCommand(q, w, callback, reply);
}

}  // namespace

void SequencerPoll() { CatchUp(Q()); }

int SequencerWaitLimit()
{
    Sequencer& q = Q();
    if (!q.open || q.mode != Mode::Playing) return -1;
    std::uint64_t at = CurrentPosition(q, ClockNow());
    std::uint64_t left = q.song.length > at ? (q.song.length - at + 999) / 1000 : 0;
    return static_cast<int>(std::clamp<std::uint64_t>(left, 1, 1000));
}

void SequencerShutdown()
{
    Sequencer& q = Q();
    CloseDevice(q);
    MixerSetSource(nullptr);
    std::lock_guard<std::mutex> guard(q.mutex);
    if (q.render.synth) delete_fluid_synth(q.render.synth);
    if (q.render.settings) delete_fluid_settings(q.render.settings);
    q.render = RenderState{};
    q.synthFailed = false;
    q.notifyWindow = nullptr;
}

const char* DefaultSoundFont()
{
    // The small font first: the first open loads the whole font while the
    // program waits (a few tenths of a second for this one, seconds for the
    // large ones).
    static const char* const kFonts[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                                         "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/soundfonts/default.sf2"};
    for (const char* path : kFonts)
        if (FileExists(path)) return path;
    return "";
}

}  // namespace ovPlatform::detail

MCIERROR mciSendStringA(const char* command, char* returnString, UINT returnLength, HWND callback)
{
    using namespace ovPlatform;
    std::string reply;
    MCIERROR result = detail::Execute(command, callback, &reply);
    if (result == 0 && returnString && returnLength > 0) {
        if (reply.size() + 1 > returnLength) {
            result = MCIERR_PARAM_OVERFLOW;
        } else {
            std::memcpy(returnString, reply.c_str(), reply.size() + 1);
        }
    }
    Backend& b = CurrentBackend();
    if (b.music && b.music->Command) b.music->Command(b, command ? command : "", result);
    return result;
}
