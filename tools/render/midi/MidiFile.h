// Reads the note-ons of a standard MIDI file (format 0 or 1) as hits in seconds: the
// tracks merged, running status followed, the tempo map (from any track) applied, or
// SMPTE time where the file counts in frames. Note-offs, controllers, system
// exclusive and other meta events are read past. A byte parser for untrusted files:
// every length is checked against the data. The tool's main thread (and the fuzzer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarrabel {

struct MidiNoteOn {
    double time;   // s from the file's start, >= 0
    int note;      // 0..127
    int velocity;  // 1..127
};

// Files with more note-ons than this are refused rather than rendered.
inline constexpr std::size_t maxMidiNotes = 100000;

// The note-ons in time order (at one time, in track then file order). False with a
// one-line `error` saying what is wrong and at which byte.
bool readMidiFile(const std::uint8_t* data, std::size_t size, std::vector<MidiNoteOn>& notes,
                  std::string& error);

}  // namespace tarrabel
