// One kick layer: swept oscillator with a shaped envelope, a band-limited noise
// click, tanh drive and a two-pole tone filter. A plain value type: copying a
// voice copies the sound (the engine's tail voices rely on it). Audio thread only.
#pragma once

#include <cstdint>

#include "Plugin/FastMath.h"
#include "Plugin/Parameters.h"

namespace tarrabel {

class KickVoice {
public:
    // Sets the voice up for a new hit from the layer's plain values at `base`
    // (0 or 18) and "Velocity sensitivity"; 0 < velocity <= 1.
    void start(const std::array<double, paramCount>& plainValues, unsigned base, double velocity,
               double semitones, double sampleRate) noexcept;
    // One sample at `rate` (the engine passes twice its sample rate).
    double tick(double rate) noexcept;
    // Two steps at `rate`, the same values as two calls of tick(rate); the costly parts of
    // both run side by side.
    std::array<double, 2> tickPair(double rate) noexcept;
    // tickPair of two voices at once (the engine's two layers, or their tails).
    static void tickPairs(double rate, KickVoice& a, KickVoice& b, std::array<double, 2>& outA,
                          std::array<double, 2>& outB) noexcept;

    // A voice as constructed is silent; start sets every field of the hit from the layer's
    // values, so none of the parameters' defaults is repeated here.
    static constexpr uint32_t noiseSeed = 0x7134AB91u;  // every hit's noise starts here

    bool active = false;
    double time = 0.0;   // s since the hit
    double phase = 0.0;  // cycles, 0 <= phase < 1
    double velocityGain = 1.0;
    double frequency = 0.0;   // Hz, resting pitch
    double sweep = 0.0;       // st
    double pitchDecay = 0.0;  // s to -60 dB
    double attack = 0.0;      // s
    double hold = 0.0;        // s
    double decay = 0.0;       // s
    double curve = 1.0;
    double clickAmount = 0.0;  // 0..1
    double clickLength = 0.0;  // s to -60 dB
    double clickTone = 0.0;    // one-pole coefficient
    double tone = 0.0;         // one-pole coefficient
    double drive = 1.0;        // linear gain
    double offset = 0.0;       // s
    double polarity = 1.0;     // +1 or -1
    double clickLow = 0.0;
    double clickHigh = 0.0;
    double tone1 = 0.0;
    double tone2 = 0.0;
    int32_t waveform = 0;  // 0 sine, 1 triangle, 2 square, 3 saw
    uint32_t seed = noiseSeed;

private:
    // Recomputes what depends on the rate and the hit, and re-anchors the running values.
    void setRate(double rate) noexcept;
    // One step up to the oscillator: what the rest of the step needs.
    struct Step {
        double phase = 0.0;      // cycles, before this step's advance
        double increment = 0.0;  // cycles per step
        double frequency = 0.0;  // Hz
        double envelope = 0.0;
        double click = 0.0;    // click signal at the drive input, before the drive gain
        double endGain = 0.0;  // end fade
    };
    // Advances the clocks, envelopes, phase and click: false when the step returns 0 without
    // filtering (inactive, start delay, just ended).
    bool advance(double rate, Step& step) noexcept;
    double voicedValue(const Step& step) const noexcept;
    // The parts of tickPair: two advances (false: the pair is done, `out` holds it), the
    // oscillator, the drive, and the tone filter.
    bool advancePair(double rate, Step& s0, Step& s1, std::array<double, 2>& out) noexcept;
    Double2 oscillatorPair(const Step& s0, const Step& s1) const noexcept;
    Double2 drivePair(Double2 osc, const Step& s0, const Step& s1) const noexcept;
    std::array<double, 2> finishPair(Double2 x, const Step& s0, const Step& s1) noexcept;
    // The rest of the step from the drive's output x.
    double finish(double x, double endGain) noexcept;

    // Values fixed for the hit at one rate (set by start, or by tick when the rate changes).
    double cachedRate = 0.0;  // 0: nothing cached yet
    double period = 0.0;      // 1 / rate, s
    double clickHighCoefficient = 0.0;
    double frequencyCap = 0.0;   // Hz
    double harmonicLimit = 0.0;  // Hz, the triangle's
    double sweepExponent = 0.0;  // sweep * ln 2 / 12
    double driveNormal = 1.0;    // 1 / tanh(drive)
    double inverseAttack = 0.0;  // 1/s
    double inverseDecay = 0.0;   // 1/s
    double holdEnd = 0.0;        // s, attack + hold
    double endTime = 0.0;        // s, where the voice stops
    // The three exponential decays (sweep, click, decay envelope with curve 1) run as
    // products with their per-step ratio and are recomputed exactly every few steps, so
    // their rounding cannot build up.
    double sweepLevel = 0.0;
    double sweepRatio = 0.0;
    double clickLevel = 0.0;
    double clickRatio = 0.0;
    double decayLevel = 0.0;
    double decayRatio = 0.0;
    int32_t stepsToAnchor = 0;
    bool decayRunning = false;  // decayLevel holds the previous step's value
    // Set once the sweep no longer moves the pitch by a rounding step, and once the click
    // has fallen below 1e-30: from then on their work is skipped.
    bool sweepDone = false;
    bool clickDone = false;
};

}  // namespace tarrabel
