// The descriptive chunks a rendered WAV carries before its samples: "smpl" with the
// root note a sampler plays the file at, and "LIST"/"INFO" with the sound's name and
// the tool that made it. Pure; called by WavWriter on the tool's main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarrabel {

struct WavTags {
    std::optional<int> rootNote;      // MIDI note 0..127 the file sounds at (at or below it)
    std::string title;                // INFO INAM: the preset's name
    std::string software;             // INFO ISFT: "tarrabel-render 1.0.0"
    std::uint32_t pitchFraction = 0;  // smpl: the part of a semitone above rootNote, in 2^-32
    std::string key;  // "G#1, 51.91 Hz": where a format has no smpl, said in a comment
};

// The chunks for `tags` at `rate`, each padded to an even length; empty when there is
// nothing to say.
std::vector<std::uint8_t> tagChunks(const WavTags& tags, int rate);

}  // namespace tarrabel
