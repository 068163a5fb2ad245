/*
 * Builds small MIDI files byte by byte and checks the note-ons, in seconds, that readMidiFile
 * finds in them. The helpers nest as the format does: events are joined into a track body, chunk
 * puts an id and a length before it, and header makes the leading chunk. The good files cover
 * running status, a tempo map kept in another track and SMPTE time. The damaged ones must be
 * refused with a message naming the cause and with no notes left in the output.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "midi/MidiFile.h"

namespace tarrabel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes the left side by value, so a chain of + appends to a copy and leaves named pieces such as
// endOfTrack unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Writes the lowest `size` bytes, highest first, and drops anything above them: big(500000, 3) is
// 07 A1 20.
Bytes big(std::uint32_t value, int size) {
    Bytes out;
    for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return out;
}

Bytes chunk(const char* id, const Bytes& body) {
    // The id must have four characters. The length counts the body only, not the eight bytes
    // before it.
    return Bytes(id, id + 4) + big(static_cast<std::uint32_t>(body.size()), 4) + body;
}

// The division is passed as its raw 16 bits, so a value with the top bit set selects SMPTE time.
Bytes header(int format, int tracks, std::uint32_t division) {
    return chunk("MThd", big(format, 2) + big(tracks, 2) + big(division, 2));
}

// Holds microseconds per quarter note, so 500000 is 120 bpm. No delta time is included; the caller
// puts one in front.
Bytes tempo(std::uint32_t micros) { return Bytes{0xFF, 0x51, 0x03} + big(micros, 3); }
// Unlike tempo, this starts with its own delta time of 0.
const Bytes endOfTrack{0x00, 0xFF, 0x2F, 0x00};

std::vector<MidiNoteOn> read(const Bytes& file) {
    std::vector<MidiNoteOn> notes;
    std::string error;
    EXPECT_TRUE(readMidiFile(file.data(), file.size(), notes, error)) << error;
    return notes;
}

void expectNotes(const std::vector<MidiNoteOn>& got, const std::vector<MidiNoteOn>& want) {
    // Fatal, so that the loop cannot index past the end of the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_DOUBLE_EQ(got[i].time, want[i].time) << i;
        EXPECT_EQ(got[i].note, want[i].note) << i;
        EXPECT_EQ(got[i].velocity, want[i].velocity) << i;
    }
}

TEST(MidiFile, FormatZeroWithRunningStatusAndNoteOffsAsVelocityZero) {
    // 480 ticks a quarter at the default 120 bpm: 480 ticks are 0.5 s.
    const Bytes track = Bytes{0x00, 0x99, 36, 100} +           // note-on, channel 10
                        Bytes{0x83, 0x60, 36, 0} +             // running status, velocity 0: off
                        Bytes{0x00, 48, 64} +                  // running status, a second note
                        Bytes{0x00, 0xB0, 7, 100} +            // a controller
                        Bytes{0x00, 0xF0, 0x03, 1, 2, 0xF7} +  // system exclusive
                        Bytes{0x00, 0xFF, 0x01, 0x02, 'h', 'i'} +  // text
                        Bytes{0x81, 0x70, 0x90, 60, 127} + endOfTrack;
    // The delta 83 60 is 3 * 128 + 96 = 480 ticks, or 0.5 s; 81 70 is 128 + 112 = 240 more, which
    // puts the last note at 0.75 s. The velocity-0 event is left out, and notes of both channels
    // are kept.
    expectNotes(read(header(0, 1, 480) + chunk("MTrk", track)),
                {{0.0, 36, 100}, {0.5, 48, 64}, {0.75, 60, 127}});
}

TEST(MidiFile, FormatOneFollowsTheTempoMapAcrossTracks) {
    // Track 0: 120 bpm, then 60 bpm from the third beat; track 1 hits every beat. An unknown
    // chunk between the tracks is read past.
    const Bytes tempoTrack =
        Bytes{0x00} + tempo(500000) + Bytes{0x83, 0x60} + tempo(1000000) + endOfTrack;
    Bytes hits;
    for (int beat = 0; beat < 4; ++beat) {
        const Bytes delta = beat == 0 ? Bytes{0x00} : Bytes{0x81, 0x70};  // 240 ticks
        hits = hits + delta + Bytes{0x90, static_cast<std::uint8_t>(36 + beat), 90};
    }
    const Bytes file = header(1, 2, 240) + chunk("MTrk", tempoTrack) +
                       chunk("XTRA", Bytes{1, 2, 3}) + chunk("MTrk", hits + endOfTrack);
    // The tempo changes at tick 480, which is 1.0 s. The beat from there to tick 720 lasts a full
    // second, so the last note falls at 2.0 and not at 1.5.
    expectNotes(read(file), {{0.0, 36, 90}, {0.5, 37, 90}, {1.0, 38, 90}, {2.0, 39, 90}});
}

TEST(MidiFile, SmpteTimeCountsFrames) {
    // 25 frames a second, 40 ticks a frame: 1000 ticks a second; tempo events change nothing.
    const Bytes track = Bytes{0x00} + tempo(250000) + Bytes{0x87, 0x68, 0x90, 40, 1} + endOfTrack;
    // In 0xE728 the high byte is -25 in two's complement and the low byte 40. The delta 87 68 is 7
    // * 128 + 104 = 1000 ticks, exactly one second.
    expectNotes(read(header(0, 1, 0xE728) + chunk("MTrk", track)), {{1.0, 40, 1}});
}

TEST(MidiFile, DamagedFilesAreRefusedWithTheReason) {
    // One complete note-on with its delta time, so the cases that use it fail for the reason they
    // name and not for a broken event.
    const Bytes hit{0x00, 0x90, 36, 100};
    struct Case {
        const char* what;
        Bytes file;
        const char* words;
    };
    // Each file has one thing wrong. "chunk past the end" announces 256 bytes (0, 0, 1, 0) but
    // carries 4, and the high byte of 0xE60A stands for 26 frames a second, which is not an SMPTE
    // rate.
    const Case cases[] = {
        {"empty", {}, "not a standard MIDI file"},
        {"a WAV", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}, "not a standard MIDI file"},
        {"short header", chunk("MThd", Bytes{0, 0, 0, 1}), "a header shorter than 6 bytes"},
        {"format 2", header(2, 1, 96) + chunk("MTrk", hit), "format 2"},
        {"division 0", header(0, 1, 0) + chunk("MTrk", hit), "0 ticks per quarter"},
        {"bad SMPTE", header(0, 1, 0xE60A) + chunk("MTrk", hit), "SMPTE"},
        {"missing track", header(1, 2, 96) + chunk("MTrk", hit), "after 1 of its 2 tracks"},
        {"chunk past the end", header(0, 1, 96) + Bytes{'M', 'T', 'r', 'k', 0, 0, 1, 0} + hit,
         "a chunk longer than the file"},
        {"data before any status", header(0, 1, 96) + chunk("MTrk", Bytes{0x00, 36, 100}),
         "a data byte without a status"},
        {"cut note", header(0, 1, 96) + chunk("MTrk", Bytes{0x00, 0x90, 36}), "ends early"},
        {"status as data", header(0, 1, 96) + chunk("MTrk", Bytes{0x00, 0x90, 36, 0x90}),
         "a status byte where data was due"},
        {"long delta", header(0, 1, 96) + chunk("MTrk", Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x00}),
         "longer than four bytes"},
        {"meta past the chunk", header(0, 1, 96) + chunk("MTrk", Bytes{0x00, 0xFF, 0x01, 0x40}),
         "past the end of its chunk"},
        {"bad tempo", header(0, 1, 96) + chunk("MTrk", Bytes{0x00, 0xFF, 0x51, 0x02, 1, 2}),
         "a tempo event of 2 bytes"},
        {"tempo 0", header(0, 1, 96) + chunk("MTrk", Bytes{0x00} + tempo(0)), "a tempo of 0"},
        {"system message", header(0, 1, 96) + chunk("MTrk", Bytes{0x00, 0xF8}), "a system message"},
    };
    for (const Case& c : cases) {
        // Starts with a note in the list, so the check for an empty one shows that a failed read
        // clears what the caller passed in.
        std::vector<MidiNoteOn> notes{{1.0, 1, 1}};
        std::string error;
        EXPECT_FALSE(readMidiFile(c.file.data(), c.file.size(), notes, error)) << c.what;
        EXPECT_NE(error.find(c.words), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(notes.empty()) << c.what;
    }
}

}  // namespace
}  // namespace tarrabel
