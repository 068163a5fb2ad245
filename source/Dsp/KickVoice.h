// One kick layer: swept oscillator with a shaped envelope, a band-limited noise
// click, tanh drive and a two-pole tone filter, rendered by the kernels' stages
// (stages/, one file each) from the values start sets here. A plain value type: copying a
// voice copies the sound (the engine's tail voices rely on it). Audio thread only.
#pragma once

#include <array>
#include <cstdint>

#include "Core/Parameters.h"
#include "Dsp/RunningExponential.h"

namespace tarrabel {

template <class Arch>
struct Kernels;

class KickVoice {
public:
    // Sets the voice up for a new hit from the layer's plain values at `base`
    // (0 or 18) and "Velocity sensitivity"; 0 < velocity <= 1.
    void start(const std::array<double, paramCount>& plainValues, unsigned base, double velocity,
               double semitones, double sampleRate) noexcept;
    // `count` steps at `rate` (the engine runs its voices at twice its sample rate) into
    // `out`, through the baseline kernels: for tests and tools; the engine renders its voices
    // in its own kernels.
    void render(double rate, double* out, int count) noexcept;
    double tick(double rate) noexcept;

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
    template <class Arch>
    friend struct Kernels;

    // Recomputes what depends on the rate and the hit.
    void setRate(double rate) noexcept;
    // The click's part of it (stages/Click.cpp).
    void setClickRate(double rate) noexcept;

    // Values fixed for the hit at one rate (set by start, or when the rate changes).
    double cachedRate = 0.0;  // 0: nothing cached yet
    double period = 0.0;      // 1 / rate, s
    double clickHighCoefficient = 0.0;
    double frequencyCap = 0.0;   // Hz
    double harmonicLimit = 0.0;  // Hz, the triangle's
    double sweepExponent = 0.0;  // sweep * ln 2 / 12
    double sweepRate = 0.0;      // -ln 1000 / pitchDecay, 1/s
    double clickRate = 0.0;      // -ln 1000 / clickLength, 1/s
    double clickScale = 0.0;     // clickAmount * 1.3
    double clickEnd = 0.0;       // s; from here on the click is below 1e-16 of its level
    double driveNormal = 1.0;    // 1 / tanh(drive)
    double inverseAttack = 0.0;  // 1/s
    double inverseDecay = 0.0;   // 1/s
    double holdEnd = 0.0;        // s, attack + hold
    double endTime = 0.0;        // s, where the voice stops
    double outputGain = 1.0;     // velocityGain * polarity
    // Set once the sweep no longer moves the pitch by a rounding step (the pitch is then
    // exactly `frequency`), and once the click has ended: from then on their work is skipped.
    bool sweepDone = false;
    bool clickDone = false;
    // The exponential falls as running products: the sweep's level e^(t sweepRate), the
    // click's e^(t clickRate) and, for decay curve 1, the decay's e^(-5 (t - holdEnd) / decay).
    RunningExponential sweepFall;
    RunningExponential clickFall;
    RunningExponential decayFall;
    // Steps since the hit: the tone filter flushes its states every Kernels::flushSteps.
    std::uint32_t stepCount = 0;
};

}  // namespace tarrabel
