#include "Plugin/KickVoice.h"

#include <algorithm>
#include <cmath>

#include "Plugin/Config.h"
#include "Plugin/FastMath.h"
#include "Plugin/Oscillator.h"

namespace tarrabel {
namespace {

constexpr double ln1000 = 6.907755278982137;  // a fall by 60 dB
constexpr double ln2 = 0.6931471805599453;
constexpr double expMinus5 = 0.006737946999085467;
constexpr double oneMinusExpMinus5 = 0.9932620530009145;
constexpr double clickHighOmega = 2199.114857512855;  // 2 pi 350 Hz
constexpr double clickFadeIn = 0.00015;               // s
constexpr double endFade = 0.025;                     // s
// Below this sweep * level, 2^(sweep * level / 12) rounds to exactly 1.
constexpr double sweepNegligible = 6e-16;
// Below this the click moves the drive input by less than 1e-14.
constexpr double clickNegligible = 1e-16;
// Steps between exact recomputations of the running exponentials.
constexpr int32_t anchorInterval = 15;

// One-pole lowpass coefficient for `hz` at `rate`, limited to 0.43 of the rate.
double lowpassCoefficient(double hz, double rate) noexcept {
    return 1.0 - std::exp(-twoPi * std::min(hz, 0.43 * rate) / rate);
}

int32_t waveformOf(double value) noexcept {
    return std::isfinite(value) && std::fabs(value) < 1e9 ? static_cast<int32_t>(value) : sineWave;
}

}  // namespace

void KickVoice::start(const std::array<double, paramCount>& plainValues, unsigned base,
                      double velocity, double semitones, double sampleRate) noexcept {
    const double* p = plainValues.data() + base;
    const double rate = 2.0 * sampleRate;
    time = 0.0;
    seed = noiseSeed;
    clickLow = clickHigh = tone1 = tone2 = 0.0;
    active = p[enabledOffset] >= 0.5;
    frequency = p[pitchOffset] * std::exp2(semitones / 12.0);
    sweep = p[pitchSweepOffset];
    pitchDecay = p[pitchDecayOffset] * 0.001;
    attack = p[attackOffset] * 0.001;
    hold = p[holdOffset] * 0.001;
    decay = p[decayOffset] * 0.001;
    curve = p[decayCurveOffset];
    clickAmount = p[clickAmountOffset] * 0.01;
    clickLength = p[clickLengthOffset] * 0.001;
    clickTone = lowpassCoefficient(p[clickToneOffset], rate);
    tone = lowpassCoefficient(p[toneOffset], rate);
    drive = decibelsToGain(p[driveOffset]);
    waveform = waveformOf(p[waveformOffset]);
    offset = p[startOffsetOffset] * 0.001;
    const double turns = p[phaseOffset] / 360.0;
    phase = turns - std::floor(turns);
    polarity = p[polarityOffset] > 0.5 ? -1.0 : 1.0;
    const double sensitivity = plainValues[velocitySensitivityIndex] * 0.01;
    velocityGain = (1.0 - sensitivity) + sensitivity * velocity;

    sweepDone = !(sweep >= sweepNegligible);
    clickDone = !(clickAmount > 0.0);
    setRate(rate);
}

void KickVoice::setRate(double rate) noexcept {
    cachedRate = rate;
    period = 1.0 / rate;
    clickHighCoefficient = 1.0 - std::exp(-clickHighOmega / rate);
    frequencyCap = 0.42 * rate;
    harmonicLimit = 0.44 * rate;
    sweepExponent = sweep * ln2 / 12.0;
    driveNormal = 1.0 / std::tanh(drive);
    sweepRatio = std::exp(-ln1000 / (pitchDecay * rate));
    clickRatio = std::exp(-ln1000 / (clickLength * rate));
    decayRatio = std::exp(-5.0 / (decay * rate));
    inverseAttack = 1.0 / attack;
    inverseDecay = 1.0 / decay;
    holdEnd = attack + hold;
    endTime = attack + hold + decay + endFade;
    stepsToAnchor = 0;
    decayRunning = false;
}

[[gnu::always_inline]] inline bool KickVoice::advance(double rate, Step& step) noexcept {
    if (!active) return false;
    if (rate != cachedRate) setRate(rate);
    const double t0 = time;
    time = t0 + period;
    const double t = t0 - offset;
    if (t < 0.0) return false;  // start delay

    const bool anchor = stepsToAnchor == 0;
    stepsToAnchor = anchor ? anchorInterval : stepsToAnchor - 1;

    const double a = attack;
    const double h = hold;
    const double d = decay;
    double env = 0.0;
    if (t < a) {
        env = t * inverseAttack;
    } else if (t < holdEnd) {
        env = 1.0;
    } else {
        const double u = (t - a - h) * inverseDecay;
        if (u < 1.0) {
            double level = 0.0;
            if (curve == 1.0) {
                decayLevel = anchor || !decayRunning ? fastExp(-5.0 * u) : decayLevel * decayRatio;
                decayRunning = true;
                level = decayLevel;
            } else {
                level = fastExp(-5.0 * std::pow(u, curve));
            }
            env = (level - expMinus5) * (1.0 / oneMinusExpMinus5);
            if (!(env > 0.0)) env = 0.0;
        }
    }
    if (t > endTime) {
        active = false;
        return false;
    }

    double f = frequency;
    if (!sweepDone) {
        sweepLevel = anchor ? fastExp(-ln1000 * t / pitchDecay) : sweepLevel * sweepRatio;
        if (sweep * sweepLevel < sweepNegligible) {
            sweepDone = true;
        } else {
            f = frequency * fastExp(sweepExponent * sweepLevel);
        }
    }
    f = std::min(f, frequencyCap);
    const double dt = f * period;
    const double p = phase;
    step.phase = p;
    step.increment = dt;
    step.frequency = f;
    step.envelope = env;
    const double next = p + dt;  // below 1.42
    phase = next >= 1.0 ? next - 1.0 : next;

    double click = 0.0;
    if (!clickDone) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        const double noise = seed * 0x1p-31 - 1.0;
        clickLow += (noise - clickLow) * clickTone;
        clickHigh += clickHighCoefficient * (clickLow - clickHigh);
        clickLevel = anchor ? fastExp(-ln1000 * t / clickLength) : clickLevel * clickRatio;
        const double envelope = clickLevel * std::min(t * (1.0 / clickFadeIn), 1.0);
        click = (clickLow - clickHigh) * clickAmount * 1.3 * envelope;
        if (clickLevel < clickNegligible) clickDone = true;
    }

    step.click = click;
    const double e = (t - a - h - d) * (1.0 / endFade);
    step.endGain = e < 0.0 ? 1.0 : (e > 1.0 ? 0.0 : 1.0 - e);
    return true;
}

[[gnu::always_inline]] inline double KickVoice::finish(double x, double endGain) noexcept {
    tone1 = flushed(tone1 + (x - tone1) * tone);
    tone2 = flushed(tone2 + (tone1 - tone2) * tone);
    return tone2 * velocityGain * polarity * endGain;
}

// The oscillator only matters while the envelope is open.
double KickVoice::voicedValue(const Step& s) const noexcept {
    return s.envelope > 0.0
               ? oscillator(waveform, s.phase, s.increment, s.frequency, harmonicLimit) * s.envelope
               : 0.0;
}

double KickVoice::tick(double rate) noexcept {
    Step s;
    if (!advance(rate, s)) return 0.0;
    return finish(fastTanh((s.click + voicedValue(s)) * drive) * driveNormal, s.endGain);
}

[[gnu::always_inline]] inline bool KickVoice::advancePair(double rate, Step& s0, Step& s1,
                                                          std::array<double, 2>& out) noexcept {
    const bool first = advance(rate, s0);
    if (first && advance(rate, s1)) return true;
    // Ended or waiting: at most one step of sound, and a waiting voice may start in the
    // second step.
    out[0] = first
                 ? finish(fastTanh((s0.click + voicedValue(s0)) * drive) * driveNormal, s0.endGain)
                 : 0.0;
    out[1] = first ? 0.0 : tick(rate);
    return false;
}

[[gnu::always_inline]] inline Double2 KickVoice::oscillatorPair(const Step& s0,
                                                                const Step& s1) const noexcept {
    switch (waveform) {
        case sineWave:
            return sin2Pi(Double2{s0.phase, s1.phase});
        case triangleWave:
            return triangle(Double2{s0.phase, s1.phase}, Double2{s0.frequency, s1.frequency},
                            harmonicLimit);
        case squareWave:
            return Double2{square(s0.phase, s0.increment), square(s1.phase, s1.increment)};
        default:
            return Double2{saw(s0.phase, s0.increment), saw(s1.phase, s1.increment)};
    }
}

[[gnu::always_inline]] inline Double2 KickVoice::drivePair(Double2 osc, const Step& s0,
                                                           const Step& s1) const noexcept {
    const Double2 env{s0.envelope, s1.envelope};
    const Double2 voiced = env > 0.0 ? osc * env : Double2{0.0, 0.0};
    return fastTanh((Double2{s0.click, s1.click} + voiced) * drive) * driveNormal;
}

[[gnu::always_inline]] inline std::array<double, 2> KickVoice::finishPair(Double2 x, const Step& s0,
                                                                          const Step& s1) noexcept {
    const double out0 = finish(x[0], s0.endGain);
    const double out1 = finish(x[1], s1.endGain);
    return {out0, out1};
}

std::array<double, 2> KickVoice::tickPair(double rate) noexcept {
    Step s0;
    Step s1;
    std::array<double, 2> out{0.0, 0.0};
    if (!advancePair(rate, s0, s1, out)) return out;
    return finishPair(drivePair(oscillatorPair(s0, s1), s0, s1), s0, s1);
}

void KickVoice::tickPairs(double rate, KickVoice& a, KickVoice& b, std::array<double, 2>& outA,
                          std::array<double, 2>& outB) noexcept {
    Step a0;
    Step a1;
    Step b0;
    Step b1;
    const bool fullA = a.advancePair(rate, a0, a1, outA);
    const bool fullB = b.advancePair(rate, b0, b1, outB);
    if (fullA && fullB && a.waveform == b.waveform) {
        // One waveform: the two voices' oscillators and drives sit side by side.
        Double2 oscA{0.0, 0.0};
        Double2 oscB{0.0, 0.0};
        switch (a.waveform) {
            case sineWave:
                oscA = sin2Pi(Double2{a0.phase, a1.phase});
                oscB = sin2Pi(Double2{b0.phase, b1.phase});
                break;
            case triangleWave:
                oscA = triangle(Double2{a0.phase, a1.phase}, Double2{a0.frequency, a1.frequency},
                                a.harmonicLimit);
                oscB = triangle(Double2{b0.phase, b1.phase}, Double2{b0.frequency, b1.frequency},
                                b.harmonicLimit);
                break;
            default:
                oscA = a.oscillatorPair(a0, a1);
                oscB = b.oscillatorPair(b0, b1);
                break;
        }
        const Double2 xA = a.drivePair(oscA, a0, a1);
        const Double2 xB = b.drivePair(oscB, b0, b1);
        outA = a.finishPair(xA, a0, a1);
        outB = b.finishPair(xB, b0, b1);
        return;
    }
    if (fullA) outA = a.finishPair(a.drivePair(a.oscillatorPair(a0, a1), a0, a1), a0, a1);
    if (fullB) outB = b.finishPair(b.drivePair(b.oscillatorPair(b0, b1), b0, b1), b0, b1);
}

}  // namespace tarrabel
