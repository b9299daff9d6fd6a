// platform/core/midi_file.cpp - the standard MIDI file reader.
//
// Each track is read into (tick, channel message) pairs plus its tempo
// changes; the tracks are then merged by tick (ties keep track order, then
// file order) and ticks become microseconds through the merged tempo map.
// Running status carries across meta and system-exclusive events, as many
// writers expect. Time arithmetic is done in 128 bits so that no tick count
// or tempo a file can hold overflows it.
//
// LIMITATIONS: format 2 (independent sequences) is refused; system-exclusive
// messages and meta events other than tempo and end of track are skipped.

#include "platform/core/midi_file.h"

#include <algorithm>
#include <cstring>

namespace ovPlatform::detail {
namespace {

struct Reader {
    const std::uint8_t* p;
    const std::uint8_t* end;

    bool Has(std::size_t n) const { return static_cast<std::size_t>(end - p) >= n; }
    bool Byte(std::uint8_t* out)
    {
        if (p >= end) return false;
        *out = *p++;
        return true;
    }
    // A variable-length quantity: at most four bytes, 28 bits.
    bool VarLen(std::uint32_t* out)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b;
            if (!Byte(&b)) return false;
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80)) {
                *out = v;
                return true;
            }
        }
        return false;
    }
    bool Skip(std::uint32_t n)
    {
        if (!Has(n)) return false;
        p += n;
        return true;
    }
};

std::uint32_t Be32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint32_t Le32(const std::uint8_t* p)
{
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

// A tempo change at a tick; the tempo map is these in tick order (ties in
// track order, then file order: the order they were read in).
struct TempoChange {
    std::uint64_t tick;
    std::uint32_t microsPerQuarter;
};

int DataBytes(std::uint8_t status)
{
    std::uint8_t kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

// Where a track's events and tempo changes go. Both count against one cap.
// With no vectors it only counts, so the caller can size them exactly
// before the second reading: no vector ever grows past what it holds.
struct Sink {
    std::vector<MidiEvent>* events = nullptr;     // time holds the tick until the times are worked out
    std::vector<TempoChange>* tempos = nullptr;
    std::size_t messages = 0, changes = 0;
    std::size_t cap = kMaxEvents;

    bool Full() const { return messages + changes >= cap; }
    void Event(std::uint64_t tick, std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
    {
        ++messages;
        if (events) events->push_back(MidiEvent{tick, status, data1, data2});
    }
    void Tempo(std::uint64_t tick, std::uint32_t micros)
    {
        ++changes;
        if (tempos) tempos->push_back(TempoChange{tick, micros});
    }
};

// Reads one track's events; returns the tick of its end (the end-of-track
// meta event, or the last whole event). Stops quietly at the first
// malformed byte, and when the sink is full.
std::uint64_t ReadTrack(Reader r, Sink* sink)
{
    std::uint64_t tick = 0;
    std::uint64_t lastWhole = 0;
    std::uint8_t running = 0;
    while (r.p < r.end) {
        std::uint32_t delta;
        if (!r.VarLen(&delta)) break;
        tick += delta;
        std::uint8_t b;
        if (!r.Byte(&b)) break;
        if (b == 0xFF) {
            std::uint8_t type;
            std::uint32_t length;
            if (!r.Byte(&type) || !r.VarLen(&length) || !r.Has(length)) break;
            if (type == 0x2F) return tick;
            if (type == 0x51 && length == 3) {
                std::uint32_t tempo = (std::uint32_t{r.p[0]} << 16) | (std::uint32_t{r.p[1]} << 8) | r.p[2];
                if (tempo != 0) {
                    if (sink->Full()) break;
                    sink->Tempo(tick, tempo);
                }
            }
            r.p += length;
            lastWhole = tick;
            continue;
        }
        if (b == 0xF0 || b == 0xF7) {
            std::uint32_t length;
            if (!r.VarLen(&length) || !r.Skip(length)) break;
            lastWhole = tick;
            continue;
        }
        if (b > 0xF0) break;  // system common and real-time bytes have no place in a file
        std::uint8_t status = b;
        std::uint8_t data[2] = {0, 0};
        int have = 0;
        if (b < 0x80) {
            if (!running) break;
            status = running;
            data[have++] = b;
        }
        running = status;
        bool ok = true;
        while (have < DataBytes(status)) {
            if (!r.Byte(&data[have]) || data[have] >= 0x80) {
                ok = false;
                break;
            }
            ++have;
        }
        if (!ok) break;
        if (sink->Full()) break;
        sink->Event(tick, status, data[0], data[1]);
        lastWhole = tick;
    }
    return lastWhole;
}

}  // namespace

bool ParseMidiFile(const std::uint8_t* data, std::size_t size, MidiSong* song, std::size_t maxEvents)
{
    song->events.clear();
    song->length = 0;
    if (!data || size > kMaxMidiFileBytes) return false;
    const std::uint8_t* p = data;
    const std::uint8_t* end = data + size;
    // A RIFF RMID file carries the MIDI file in its "data" chunk.
    if (size >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "RMID", 4) == 0) {
        // The walk counts the bytes left and checks them before every step:
        // a chunk (or its pad byte) that runs past the end ends the walk.
        const std::uint8_t* c = p + 12;
        std::size_t left = size - 12;
        const std::uint8_t* inner = nullptr;
        while (left >= 8) {
            std::uint32_t n = Le32(c + 4);
            std::size_t body = left - 8;
            if (std::memcmp(c, "data", 4) == 0) {
                inner = c + 8;
                end = inner + std::min<std::size_t>(n, body);
                break;
            }
            std::size_t step = std::size_t{n} + (n & 1);
            if (step > body) break;  // (a chunk that fills the rest leaves nothing to walk either way)
            c += 8 + step;
            left = body - step;
        }
        if (!inner) return false;
        p = inner;
    }
    if (end - p < 14 || std::memcmp(p, "MThd", 4) != 0) return false;
    std::uint32_t headerLength = Be32(p + 4);
    if (headerLength < 6 || headerLength > static_cast<std::size_t>(end - p) - 8) return false;
    unsigned format = (p[8] << 8) | p[9];
    unsigned trackCount = (p[10] << 8) | p[11];
    unsigned division = (p[12] << 8) | p[13];
    if (format > 1 || division == 0) return false;
    bool smpte = (division & 0x8000) != 0;
    std::uint64_t ticksPerSecond = 0;  // SMPTE: frames per second x ticks per frame (29 means 29.97)
    unsigned fps = 0, ticksPerFrame = 0;
    if (smpte) {
        fps = static_cast<unsigned>(-static_cast<std::int8_t>(division >> 8));
        ticksPerFrame = division & 0xFF;
        if (fps == 0 || ticksPerFrame == 0) return false;
        ticksPerSecond = std::uint64_t{fps} * ticksPerFrame;
    }
    p += 8 + headerLength;

    // Two readings of the tracks: the first counts, the second stores into
    // vectors of exactly that size.
    const std::uint8_t* tracksStart = p;
    auto readTracks = [&](Sink* sink) -> std::uint64_t {
        const std::uint8_t* t = tracksStart;
        std::uint64_t last = 0;
        unsigned found = 0;
        while (found < trackCount && end - t >= 8) {
            std::uint32_t n = Be32(t + 4);
            const std::uint8_t* body = t + 8;
            std::size_t room = static_cast<std::size_t>(end - body);
            std::size_t length = std::min<std::size_t>(n, room);  // a cut-off last track plays what is there
            if (std::memcmp(t, "MTrk", 4) == 0) {
                last = std::max(last, ReadTrack(Reader{body, body + length}, sink));
                ++found;
            }
            if (n >= room) break;  // (a track that ends at the file's end leaves no room for another)
            t = body + n;
        }
        return last;
    };
    Sink counter;
    counter.cap = maxEvents;
    readTracks(&counter);
    std::vector<MidiEvent> events;
    std::vector<TempoChange> tempos;
    Sink sink;
    sink.cap = maxEvents;
    sink.events = &events;
    sink.tempos = &tempos;
    std::uint64_t lastTick;
    try {
        events.reserve(counter.messages);
        tempos.reserve(counter.changes);
        lastTick = readTracks(&sink);
    } catch (...) {
        return false;  // out of memory for the lists (the cap keeps them within 256 MiB)
    }

    // Merged by tick; each track is in tick order already, and a format 0
    // file (or one whose tracks happen to follow each other) needs no sort
    // at all. The sort is stable, so ties keep track order, then file order.
    auto byTick = [](const MidiEvent& a, const MidiEvent& b) { return a.time < b.time; };
    if (!std::is_sorted(events.begin(), events.end(), byTick))
        std::stable_sort(events.begin(), events.end(), byTick);
    auto tempoByTick = [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; };
    if (!std::is_sorted(tempos.begin(), tempos.end(), tempoByTick))
        std::stable_sort(tempos.begin(), tempos.end(), tempoByTick);

    // Ticks to microseconds: the tempo in force from segmentTick on began at segmentTime.
    std::uint64_t segmentTick = 0;
    unsigned __int128 segmentTime = 0;
    std::uint32_t tempo = 500000;  // 120 beats a minute until told otherwise
    std::size_t nextTempo = 0;
    auto timeAt = [&](std::uint64_t tick) -> std::uint64_t {
        unsigned __int128 t;
        if (smpte) {
            // 29 frames a second stands for 30000 / 1001.
            t = fps == 29 ? static_cast<unsigned __int128>(tick) * 1001000000u / (30000u * ticksPerFrame)
                          : static_cast<unsigned __int128>(tick) * 1000000u / ticksPerSecond;
        } else {
            while (nextTempo < tempos.size() && tempos[nextTempo].tick <= tick) {
                const TempoChange& c = tempos[nextTempo++];
                segmentTime += static_cast<unsigned __int128>(c.tick - segmentTick) * tempo / division;
                segmentTick = c.tick;
                tempo = c.microsPerQuarter;
            }
            t = segmentTime + static_cast<unsigned __int128>(tick - segmentTick) * tempo / division;
        }
        constexpr std::uint64_t kLimit = ~std::uint64_t{0} >> 1;
        return t > kLimit ? kLimit : static_cast<std::uint64_t>(t);
    };
    // Ticks become microseconds in place (in tick order, as timeAt needs).
    for (MidiEvent& e : events) e.time = timeAt(e.time);
    song->length = timeAt(lastTick);
    song->events = std::move(events);
    if (!song->events.empty()) song->length = std::max(song->length, song->events.back().time);
    return true;
}

}  // namespace ovPlatform::detail
