// The two curves of a layer's envelope diagram: the amplitude envelope and the pitch sweep,
// as functions of the time since the layer's onset. Pure; the painting code samples them.
#pragma once

#include <cmath>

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
inline double envelopeAmplitude(const EnvelopeShape& shape, double t) {
    if (t < shape.attack) return t / shape.attack;
    if (t < shape.attack + shape.hold) return 1.0;
    const double u = (t - shape.attack - shape.hold) / shape.decay;
    if (u >= 1.0) return 0.0;
    constexpr double endLevel = 0.006737946999085467;  // e^-5, where the decay would stop
    constexpr double range = 0.9932620530009145;       // 1 - e^-5
    const double e = (std::exp(-5.0 * std::pow(u, shape.decayCurve)) - endLevel) / range;
    return e > 0.0 ? e : 0.0;
}

// The sweep's share of its 60-semitone range left at t: sweep / 60 at the onset.
inline double envelopePitch(const EnvelopeShape& shape, double t) {
    constexpr double lnThousandth = -6.907755278982137;  // ln 0.001
    return std::exp(lnThousandth * t / shape.pitchDecay) * shape.sweep / 60.0;
}

}  // namespace tarrabel
