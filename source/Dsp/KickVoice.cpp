/*
 * Prepares a kick voice for a hit and hands its steps to the baseline kernels. start converts the
 * layer's plain values to seconds, gains and coefficients, clears the state left by the last hit,
 * then has setRate derive what the stages read. render and tick advance that same state.
 */
#include "Dsp/KickVoice.h"

#include <algorithm>
#include <cmath>

#include "Core/Constants.h"
#include "Dsp/FilterCoefficients.h"
#include "Dsp/Kernels.h"
#include "Dsp/stages/Envelope.h"
#include "Dsp/stages/Oscillator.h"

namespace tarrabel {
namespace {

constexpr double ln2 = 0.6931471805599453;
// With a sample rate of 48 kHz the voice steps at 96 kHz, giving 41280 Hz.
constexpr double cutoffLimit = 0.43;  // the voice's filters' highest cutoff, of the rate
// Below this sweep * level, 2^(sweep * level / 12) rounds to exactly 1.
constexpr double sweepNegligible = 6e-16;

// Truncates towards zero. NaN, infinities and huge values become the sine, as converting them to
// an integer would be undefined.
int32_t waveformOf(double value) noexcept {
    return std::isfinite(value) && std::fabs(value) < 1e9 ? static_cast<int32_t>(value) : sineWave;
}

}  // namespace

void KickVoice::start(const std::array<double, paramCount>& plainValues, unsigned base,
                      double velocity, double semitones, double sampleRate) noexcept {
    const double* p = plainValues.data() + base;
    const double rate = 2.0 * sampleRate;
    time = 0.0;
    stepCount = 0;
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
    clickTone = onePoleCoefficient(p[clickToneOffset], cutoffLimit * rate,
                                   rate);  // one pole of the click's band
    tone = onePoleCoefficient(p[toneOffset], cutoffLimit * rate, rate);
    drive = decibelsToGain(p[driveOffset]);
    waveform = waveformOf(p[waveformOffset]);
    offset = p[startDelayOffset] * 0.001;
    const double turns = p[phaseOffset] / 360.0;
    // Wraps into one cycle: -90 degrees gives -0.25, then 0.75.
    phase = turns - std::floor(turns);
    polarity = p[polarityOffset] > 0.5 ? -1.0 : 1.0;
    const double sensitivity = plainValues[velocitySensitivityIndex] * 0.01;
    // Sensitivity 0.5 at velocity 0.5 gives 0.75; sensitivity 0 ignores velocity.
    velocityGain = (1.0 - sensitivity) + sensitivity * velocity;

    // The negated test also counts a NaN as done.
    sweepDone = !(sweep >= sweepNegligible);
    clickDone = !(clickAmount > 0.0);
    // Comes last, since it reads the fields set above.
    setRate(rate);
}

void KickVoice::setRate(double rate) noexcept {
    cachedRate = rate;
    period = 1.0 / rate;
    frequencyCap = 0.42 * rate;
    harmonicLimit = 0.44 * rate;
    // A sweep of 12 gives ln 2, one octave up at full level.
    sweepExponent = sweep * ln2 / 12.0;
    sweepRate = -ln1000 / pitchDecay;
    // Must precede clickFall.start, which takes the clickRate set here.
    setClickRate(rate);
    driveNormal = 1.0 / std::tanh(drive);
    inverseAttack = 1.0 / attack;
    inverseDecay = 1.0 / decay;
    holdEnd = attack + hold;
    endTime = attack + hold + decay + envelopeEndFade;
    outputGain = velocityGain * polarity;
    sweepFall.start(sweepRate, 0.0, period);
    clickFall.start(clickRate, 0.0, period);
    // Measured from holdEnd, so the fall is 1 when the decay begins.
    decayFall.start(decayExponent * inverseDecay, holdEnd, period);
}

void KickVoice::render(double rate, double* out, int count) noexcept {
    baselineKernels().renderVoice(*this, rate, out, count);
}

double KickVoice::tick(double rate) noexcept {
    double out = 0.0;
    render(rate, &out, 1);
    return out;
}

}  // namespace tarrabel
