// tests/sound/midi_writer.h - standard MIDI files written to order.
#pragma once

#include <cstdint>
#include <vector>

namespace ovtest {

inline void PutVarLen(std::vector<std::uint8_t>& v, std::uint32_t x)
{
    std::uint8_t bytes[4];
    int n = 0;
    do {
        bytes[n++] = static_cast<std::uint8_t>(x & 0x7F);
        x >>= 7;
    } while (x && n < 4);
    while (n > 1) v.push_back(static_cast<std::uint8_t>(bytes[--n] | 0x80));
    v.push_back(bytes[0]);
}

// One track event: a delta time in ticks, then its bytes.
struct Ev {
    std::uint32_t delta;
    std::vector<std::uint8_t> bytes;
};

// A track chunk; the end-of-track event follows endDelta ticks after the last event.
inline std::vector<std::uint8_t> Track(const std::vector<Ev>& events, bool endOfTrack = true,
                                       std::uint32_t endDelta = 0)
{
    std::vector<std::uint8_t> body;
    for (const Ev& e : events) {
        PutVarLen(body, e.delta);
        for (std::uint8_t b : e.bytes) body.push_back(b);
    }
    if (endOfTrack) {
        PutVarLen(body, endDelta);
        for (std::uint8_t b : {0xFF, 0x2F, 0x00}) body.push_back(b);
    }
    std::vector<std::uint8_t> chunk{'M', 'T', 'r', 'k'};
    for (int i = 3; i >= 0; --i) chunk.push_back(static_cast<std::uint8_t>(body.size() >> (8 * i)));
    for (std::uint8_t b : body) chunk.push_back(b);
    return chunk;
}

inline std::vector<std::uint8_t> MidiFile(int format, int division, const std::vector<std::vector<std::uint8_t>>& tracks)
{
    std::vector<std::uint8_t> f{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<std::uint8_t>(format), 0,
                                static_cast<std::uint8_t>(tracks.size()), static_cast<std::uint8_t>(division >> 8),
                                static_cast<std::uint8_t>(division & 0xFF)};
    for (const auto& t : tracks)
        for (std::uint8_t b : t) f.push_back(b);
    return f;
}

// A tempo meta event of micros microseconds a quarter note.
inline std::vector<std::uint8_t> Tempo(std::uint32_t micros)
{
    return {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(micros >> 16), static_cast<std::uint8_t>(micros >> 8),
            static_cast<std::uint8_t>(micros)};
}

// Tempo 1000000 us a quarter and 1000 ticks a quarter: one tick is one millisecond.
inline const std::vector<std::uint8_t> kMillisecondTempo{0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40};

// A silent piece of ms milliseconds.
inline std::vector<std::uint8_t> Rest(std::uint32_t ms)
{
    return MidiFile(0, 1000, {Track({{0, kMillisecondTempo}, {ms, {0xFF, 0x01, 0x00}}})});
}

}  // namespace ovtest
