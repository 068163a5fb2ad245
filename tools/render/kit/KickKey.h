// The key a kick is heard in: the settled pitch of the layer that carries the body (the
// enabled layer with the most energy, its level squared times its decay), once its pitch
// sweep has run out, at the note played. Sample-pack makers label "tuned kicks" by it,
// and samplers read it from the smpl chunk. Also the strongest pitch of a rendered file
// after the sweep, which the tool checks the key against. Pure; the tool's main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Core/Parameters.h"

namespace tarrabel {

struct KickKey {
    double hz = 0.0;
    double midi = 0.0;                // the pitch as a MIDI note with a fraction, A4 = 69
    int unityNote = 0;                // smpl: the MIDI note at or below the pitch, 0..127
    std::uint32_t pitchFraction = 0;  // smpl: the part of a semitone above it, in 2^-32
    std::string name;                 // "G#1", with cents where more than 10 off: "G#1+23"
    double settledSeconds = 0.0;      // from the hit, when the sweep has run out
};

// The key of `sound` (normalized values) played at `note`; none when no layer is on.
std::optional<KickKey> kickKey(const SoundValues& sound, int note);

// A pitch's name in scientific pitch notation (C4 = note 60, A4 = 440 Hz), with the
// cents beside it where they are more than 10 from the note: "G#1", "C2-15".
std::string keyName(double midi);

// The frequency of the strongest spectral peak of `samples` from `fromSeconds` on
// (at most half a second of them), between 10 Hz and 2 kHz; none when that part is silent.
std::optional<double> strongestPitch(const std::vector<double>& samples, int rate,
                                     double fromSeconds);

}  // namespace tarrabel
