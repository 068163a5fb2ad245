// A plain, unoptimised transcription of the kick voice and the engine, every formula
// evaluated as written at every sample. Test-only: the optimised Engine must stay within
// 1e-9 of it on every output sample.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/Parameters.h"

namespace tarrabel {

struct ReferenceVoice {
    void start(const std::array<double, paramCount>& plainValues, unsigned base, double velocity,
               double semitones, double sampleRate);
    double tick(double rate);

    bool active = false;
    double time = 0.0;
    double phase = 0.0;
    double velocityGain = 1.0;
    double frequency = 52.0;
    double sweep = 36.0;
    double pitchDecay = 0.045;
    double attack = 0.0005;
    double hold = 0.0;
    double decay = 0.43;
    double curve = 1.0;
    double clickAmount = 0.2;
    double clickLength = 0.005;
    double clickTone = 0.5;
    double tone = 0.5;
    double drive = 2.24;
    double offset = 0.0;
    double polarity = 1.0;
    double clickLow = 0.0;
    double clickHigh = 0.0;
    double tone1 = 0.0;
    double tone2 = 0.0;
    int32_t waveform = 0;
    uint32_t seed = 0x7134AB91u;
};

struct ReferenceEngine {
    ReferenceEngine();
    void setNormalized(unsigned index, double value);
    void prepare(double sampleRate);
    void update();
    // A point of a sound parameter (the test drivers' way in, as the engine's).
    void setParameter(unsigned index, double value) {
        setNormalized(index, value);
        update();
    }
    // Fades out over 5 ms.
    void fadeOut() { fadeStep = 1.0 / (0.005 * sampleRate); }
    void reset();
    void trigger(double velocity, double semitones);
    double tick();

    SoundValues normalizedValues{};
    std::array<double, paramCount> plainValues{};
    std::array<ReferenceVoice, 2> voices{};
    std::array<ReferenceVoice, 2> tails{};
    std::array<double, 2> tailGain{};
    std::array<double, 2> level{};
    std::array<double, 2> levelTarget{};
    std::array<std::vector<double>, 4> combs{};
    std::array<std::size_t, 4> combIndex{};
    std::array<double, 4> combLow{};
    std::array<double, 4> combFeedback{};
    double rumbleLow = 0.0;
    double rumbleHigh = 0.0;
    double damping = 0.0;
    double highpass = 0.0;
    double smoothing = 0.004;
    double output = 0.0;
    double outputTarget = 0.0;
    double rumbleMix = 0.0;
    double rumbleMixTarget = 0.0;
    double masterDrive = 1.0;
    double masterTone = 0.5;
    double masterTone1 = 0.0;
    double masterTone2 = 0.0;
    double dcIn = 0.0;
    double dcOut = 0.0;
    double dcPole = 0.99;
    double sinceHit = 1000.0;
    double fade = 1.0;
    double fadeStep = 0.0;
    bool ready = false;
    double sampleRate = 48000.0;
};

}  // namespace tarrabel
