// platform/core/midi_file.h - reading a standard MIDI file into a timed list
// of channel messages, for the sequencer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ovPlatform::detail {

struct MidiEvent {
    std::uint64_t time;     // microseconds from the start of the piece
    std::uint8_t status;    // 0x80..0xEF: a channel message
    std::uint8_t data1;
    std::uint8_t data2;     // 0 for the one-byte messages (program change, channel pressure)
};

struct MidiSong {
    std::vector<MidiEvent> events;  // in time order; at equal times in file order (track by track)
    std::uint64_t length = 0;       // microseconds: the latest event or end of track of any track
};

// Reads a format 0 or format 1 file (or the same inside a RIFF RMID file)
// from memory. The data is untrusted: every read is bounds-checked, a track
// that turns malformed ends where it turned so (what came before it plays),
// and the sizes are limited: at most maxEvents channel messages and tempo
// changes together (the rest of a track past the cap is dropped). False,
// with song emptied, when the header is not that of such a file. Tempo
// changes of every track apply to all (format 1); SMPTE divisions are timed
// in frames.
//
// Memory: 16 bytes for each message or tempo change kept, and as much again
// while the tracks of a format 1 file are merged. Each takes at least two
// bytes of the file, so the reader never holds more than 16 bytes for each
// byte of the file beside it, nor more than 32 x maxEvents bytes.
bool ParseMidiFile(const std::uint8_t* data, std::size_t size, MidiSong* song, std::size_t maxEvents);

inline constexpr std::size_t kMaxMidiFileBytes = 64u << 20;
inline constexpr std::size_t kMaxEvents = 8u << 20;

inline bool ParseMidiFile(const std::uint8_t* data, std::size_t size, MidiSong* song)
{
    return ParseMidiFile(data, size, song, kMaxEvents);
}

}  // namespace ovPlatform::detail
