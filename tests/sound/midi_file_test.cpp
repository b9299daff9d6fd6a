// The sequencer's MIDI file reader on bytes in memory: event times to the
// microsecond, the tempo map across tracks, SMPTE divisions, the end of a
// piece, RMID files and the cap on what a file can make the reader hold.

#include "platform/core/midi_file.h"
#include "tests/sound/midi_writer.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

using ovPlatform::detail::MidiEvent;
using ovPlatform::detail::MidiSong;
using ovPlatform::detail::ParseMidiFile;
using ovtest::Ev;
using ovtest::MidiFile;
using ovtest::Tempo;
using ovtest::Track;

MidiSong Parse(const std::vector<std::uint8_t>& file, std::size_t maxEvents = ovPlatform::detail::kMaxEvents)
{
    MidiSong song;
    EXPECT_TRUE(ParseMidiFile(file.data(), file.size(), &song, maxEvents));
    return song;
}

std::vector<std::uint64_t> Times(const MidiSong& song)
{
    std::vector<std::uint64_t> t;
    for (const MidiEvent& e : song.events) t.push_back(e.time);
    return t;
}

// A RIFF RMID image holding the given chunks (already padded as they should be).
std::vector<std::uint8_t> Rmid(const std::vector<std::uint8_t>& chunks)
{
    std::vector<std::uint8_t> v{'R', 'I', 'F', 'F'};
    std::uint32_t n = static_cast<std::uint32_t>(chunks.size() + 4);
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    for (char c : {'R', 'M', 'I', 'D'}) v.push_back(static_cast<std::uint8_t>(c));
    for (std::uint8_t b : chunks) v.push_back(b);
    return v;
}
std::vector<std::uint8_t> Chunk(const char* id, const std::vector<std::uint8_t>& body, bool pad = true)
{
    std::vector<std::uint8_t> v(id, id + 4);
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(body.size() >> (8 * i)));
    for (std::uint8_t b : body) v.push_back(b);
    if (pad && (body.size() & 1)) v.push_back(0);
    return v;
}

// Bytes placed at the very end of a readable page with an unreadable page
// after it: a read one byte past the end faults, in any build.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::vector<std::uint8_t>& bytes)
    {
        page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* m = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) return;
        base = static_cast<std::uint8_t*>(m);
        mprotect(base + page, page, PROT_NONE);
        data = base + page - bytes.size();
        std::memcpy(data, bytes.data(), bytes.size());
    }
    ~GuardedBytes()
    {
        if (base) munmap(base, 2 * page);
    }
    std::uint8_t* data = nullptr;

private:
    std::uint8_t* base = nullptr;
    std::size_t page = 0;
};

}  // namespace

TEST(MidiFileTest, EventTimesFollowTheTempoToTheMicrosecond)
{
    // 480 ticks a quarter at the default 500000 us: a tick is 1041.666 us,
    // floored from the start of the piece (never summed tick by tick).
    MidiSong song = Parse(MidiFile(0, 480, {Track({{0, {0x90, 60, 100}},
                                                   {1, {0x80, 60, 0}},
                                                   {478, {0x90, 61, 100}},
                                                   {1, {0x80, 61, 0}},
                                                   {481, {0x90, 62, 100}}})}));
    EXPECT_EQ(Times(song), (std::vector<std::uint64_t>{0, 1041, 498958, 500000, 1001041}));
    // A tempo change at tick 480 (to 250000 us a quarter) times everything after it.
    song = Parse(MidiFile(0, 480, {Track({{480, Tempo(250000)}, {0, {0x90, 60, 100}}, {481, {0x80, 60, 0}}})}));
    EXPECT_EQ(Times(song), (std::vector<std::uint64_t>{500000, 750520}));
}

TEST(MidiFileTest, TempoChangesInAnyTrackTimeEveryTrack)
{
    // Format 1: the tempo change sits in the last track; the notes of the
    // first are timed by it. 480 ticks at 500 ms, then 480 at 1000 ms.
    MidiSong song = Parse(MidiFile(1, 480, {Track({{960, {0x90, 60, 100}}}), Track({}),
                                            Track({{480, Tempo(1000000)}})}));
    EXPECT_EQ(Times(song), (std::vector<std::uint64_t>{1500000}));
    // Two changes at one tick: the later track's is the one in force.
    song = Parse(MidiFile(1, 480, {Track({{480, Tempo(250000)}, {480, {0x90, 60, 100}}}),
                                   Track({{480, Tempo(1000000)}})}));
    EXPECT_EQ(Times(song), (std::vector<std::uint64_t>{1500000}));
    // Events of several tracks merge by time; at one time track order, then file order.
    song = Parse(MidiFile(1, 480, {Track({{480, {0x90, 60, 1}}, {0, {0x90, 61, 1}}}),
                                   Track({{0, {0x91, 62, 1}}, {480, {0x91, 63, 1}}, {0, {0x91, 64, 1}}})}));
    std::vector<int> notes;
    for (const MidiEvent& e : song.events) notes.push_back(e.data1);
    EXPECT_EQ(notes, (std::vector<int>{62, 60, 61, 63, 64}));
}

TEST(MidiFileTest, SmpteDivisionsCountFramesAnd29MeansDropFrameRate)
{
    struct Case {
        int fps;
        int ticksPerFrame;
        std::uint32_t tick;
        std::uint64_t micros;
    };
    const Case cases[] = {
        {24, 10, 240, 1000000}, {25, 40, 1500, 1500000}, {30, 100, 3001, 1000333},
        // 29.97 frames a second: 3000 ticks of 100 a frame are 30 frames, 1.001 s.
        {29, 100, 3000, 1001000}, {29, 1, 1, 33366},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps x " << c.ticksPerFrame);
        int division = ((256 - c.fps) << 8) | c.ticksPerFrame;
        MidiSong song = Parse(MidiFile(0, division, {Track({{c.tick, {0x90, 60, 100}}})}));
        EXPECT_EQ(Times(song), std::vector<std::uint64_t>{c.micros});
        // A tempo change has no say in a SMPTE piece.
        song = Parse(MidiFile(0, division, {Track({{0, Tempo(100000)}, {c.tick, {0x90, 60, 100}}})}));
        EXPECT_EQ(Times(song), std::vector<std::uint64_t>{c.micros});
    }
}

TEST(MidiFileTest, ThePieceEndsAtTheLatestEndOfTrack)
{
    const int ms = 1000;  // with the tempo below, one tick is one millisecond
    struct Case {
        const char* what;
        std::vector<std::vector<std::uint8_t>> tracks;
        std::uint64_t length;
    };
    const Case cases[] = {
        {"end of track 400 ticks after the last note",
         {Track({{0, ovtest::kMillisecondTempo}, {100, {0x90, 60, 100}}}, true, 400)}, 500 * ms},
        {"no end of track: the last whole event",
         {Track({{0, ovtest::kMillisecondTempo}, {100, {0x90, 60, 100}}}, false)}, 100 * ms},
        {"a later track's end of track",
         {Track({{0, ovtest::kMillisecondTempo}, {100, {0x90, 60, 100}}}), Track({}, true, 700)}, 700 * ms},
        {"a meta event after the last note", {Track({{0, ovtest::kMillisecondTempo}, {300, {0xFF, 0x01, 0x00}}}, false)},
         300 * ms},
        {"nothing but the end of track", {Track({})}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Parse(MidiFile(1, 1000, c.tracks)).length, c.length);
    }
}

TEST(MidiFileTest, OnlyTheTracksTheHeaderCountsAreRead)
{
    // The header says one track; a second chunk after it is not part of the piece.
    std::vector<std::uint8_t> file = MidiFile(1, 1000, {Track({{0, ovtest::kMillisecondTempo}, {100, {0x90, 60, 1}}}),
                                                        Track({{900, {0x90, 61, 1}}})});
    file[11] = 1;
    MidiSong song = Parse(file);
    EXPECT_EQ(Times(song), std::vector<std::uint64_t>{100000});
    EXPECT_EQ(song.length, 100000u);
}

TEST(MidiFileTest, ChannelMessagesKeepTheirStatusAndData)
{
    // Program change and channel pressure carry one data byte (running status
    // after them reads one), the drum channel's notes keep their channel, pitch
    // bend its two bytes in order, controllers theirs.
    MidiSong song = Parse(MidiFile(0, 480, {Track({{0, {0xC0, 40}},
                                                   {0, {41}},
                                                   {0, {0x99, 38, 90}},
                                                   {0, {0xE2, 0x00, 0x60}},
                                                   {0, {0xB3, 7, 64}},
                                                   {0, {91, 127}},
                                                   {0, {0xD4, 55}},
                                                   {0, {0xA5, 60, 33}}})}));
    std::vector<std::vector<int>> got;
    for (const MidiEvent& e : song.events) got.push_back({e.status, e.data1, e.data2});
    EXPECT_EQ(got, (std::vector<std::vector<int>>{{0xC0, 40, 0},
                                                   {0xC0, 41, 0},
                                                   {0x99, 38, 90},
                                                   {0xE2, 0x00, 0x60},
                                                   {0xB3, 7, 64},
                                                   {0xB3, 91, 127},
                                                   {0xD4, 55, 0},
                                                   {0xA5, 60, 33}}));
}

TEST(MidiFileTest, RmidFilesAreReadFromTheirDataChunk)
{
    // The end of track 480 ticks after the note is the file's last byte: read, the piece lasts 1 s.
    std::vector<std::uint8_t> smf = MidiFile(0, 480, {Track({{480, {0x90, 60, 100}}}, true, 480)});
    // An odd-sized chunk (with its pad byte) before the data chunk.
    std::vector<std::uint8_t> chunks = Chunk("LIST", {1, 2, 3});
    for (std::uint8_t b : Chunk("data", smf)) chunks.push_back(b);
    MidiSong song = Parse(Rmid(chunks));
    EXPECT_EQ(Times(song), std::vector<std::uint64_t>{500000});
    EXPECT_EQ(song.length, 1000000u);
    // A data chunk that claims more than the file holds is read as far as the file goes.
    std::vector<std::uint8_t> longer = Rmid(Chunk("data", smf));
    longer[16] = static_cast<std::uint8_t>(longer[16] + 50);
    EXPECT_EQ(Times(Parse(longer)), std::vector<std::uint64_t>{500000});
}

TEST(MidiFileTest, RmidChunkWalkNeverStepsPastTheEnd)
{
    // RIFF, size 13, RMID, a chunk of odd size 1 whose pad byte is missing at
    // the end of the file (21 bytes; a fuzzing reproducer).
    const std::vector<std::uint8_t> cases[] = {
        {'R', 'I', 'F', 'F', 13, 0, 0, 0, 'R', 'M', 'I', 'D', 'L', 'I', 'S', 'T', 1, 0, 0, 0, 'X'},
        Rmid(Chunk("LIST", {1}, false)),
        Rmid(Chunk("LIST", {1, 2, 3}, false)),
        Rmid(Chunk("LIST", {})),
        {'R', 'I', 'F', 'F', 13, 0, 0, 0, 'R', 'M', 'I', 'D', 'L', 'I', 'S', 'T', 0xFF, 0xFF, 0xFF, 0xFF, 'X'},
        {'R', 'I', 'F', 'F', 13, 0, 0, 0, 'R', 'M', 'I', 'D', 'L', 'I', 'S'},
    };
    for (const auto& file : cases) {
        SCOPED_TRACE(file.size());
        GuardedBytes guarded(file);
        ASSERT_NE(guarded.data, nullptr);
        MidiSong song;
        EXPECT_FALSE(ParseMidiFile(guarded.data, file.size(), &song));
        EXPECT_TRUE(song.events.empty());
    }
}

TEST(MidiFileTest, TempoChangesCountAgainstTheCapOnWhatAFileHolds)
{
    // Three tempo changes and three notes with room for four: the tempo
    // changes take three places, so one note is kept and the track ends there.
    MidiSong song = Parse(MidiFile(0, 480, {Track({{0, Tempo(500000)},
                                                   {0, Tempo(500000)},
                                                   {0, Tempo(500000)},
                                                   {0, {0x90, 60, 100}},
                                                   {0, {0x90, 61, 100}},
                                                   {0, {0x90, 62, 100}}})}),
                          4);
    ASSERT_EQ(song.events.size(), 1u);
    EXPECT_EQ(song.events[0].data1, 60);
    // Across tracks: the cap is the file's, not each track's.
    song = Parse(MidiFile(1, 480, {Track({{0, {0x90, 60, 100}}, {0, {0x90, 61, 100}}}),
                                   Track({{0, Tempo(500000)}, {0, {0x90, 62, 100}}, {0, {0x90, 63, 100}}})}),
                 3);
    EXPECT_EQ(song.events.size(), 2u);
}
