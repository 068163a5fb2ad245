// The two curves of a layer's envelope diagram: the amplitude envelope and the pitch sweep,
// as functions of the time since the layer's onset, computed by the engine's own envelope
// and sweep stages (stages/Envelope.h, stages/PitchSweep.h). Pure; the editor's painting
// samples them on the user-interface thread.
#pragma once

namespace tarrabel {

// One layer's shape in seconds (and semitones for the sweep), from its plain values.
struct EnvelopeShape {
    double attack = 0;      // > 0
    double hold = 0;        // >= 0
    double decay = 0;       // > 0
    double decayCurve = 1;  // exponent of the decay: below 1 a pluck, above 1 a fuller tail
    double pitchDecay = 0;  // > 0: the sweep falls to a thousandth of its start in this time
    double sweep = 0;       // semitones, 0..60
};

// 0..1: linear attack, hold at 1, then a curved decay that reaches 0 exactly at its end.
double envelopeAmplitude(const EnvelopeShape& shape, double t) noexcept;

// The sweep's share of its 60-semitone range left at t: sweep / 60 at the onset.
double envelopePitch(const EnvelopeShape& shape, double t) noexcept;

}  // namespace tarrabel
