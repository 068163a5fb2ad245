/*
 * Keeps the state of the synthesizer and its control side, while the samples themselves come from
 * the kernel that prepare() selects. Each parameter is stored both normalized and plain; update()
 * turns the plain values into gain targets and filter coefficients, and trigger() hands them to
 * the voices when a hit starts. render() gives silence until prepare() has run, then works in
 * chunks on the shared state. An idle flag lets it skip the kernel while nothing sounds, so
 * whatever can make sound or move a target must clear that flag.
 */
#include "Dsp/Engine.h"

#include <algorithm>
#include <cmath>

#include "Core/Constants.h"
#include "Dsp/FilterCoefficients.h"
#include "Dsp/stages/Crusher.h"

namespace tarrabel {
namespace {

constexpr std::array<double, 4> combDelays{0.0437, 0.0611, 0.0797, 0.0973};  // s
constexpr double highpassOmega = 188.49555921538757;                         // 2 pi 30 Hz
constexpr double dcOmega = 75.39822368615503;                                // 2 pi 12 Hz
// The voice replaced by a new hit is ramped out over this time.
constexpr double tailTime = 0.003;                                           // s
constexpr double fadeTime = 0.005;                                           // s
constexpr int midiBaseNote = 36;  // plays each layer at its own pitch

}  // namespace

// Only stores the values; targets and coefficients follow when prepare() calls update().
Engine::Engine() {
    const SoundValues defaults = defaultSound();
    for (unsigned i = 0; i < paramCount; ++i) setNormalized(i, defaults[i]);
}

// Derives the plain value from the clamped one, so the two arrays always describe the same
// setting. The index is not checked here.
void Engine::setNormalized(unsigned index, double value) noexcept {
    s.normalizedValues[index] = clampUnit(value);
    s.plainValues[index] = plain(index, s.normalizedValues[index]);
}

// Allocates the delay lines and the tail ramp, so it does not belong on the audio thread. It
// clears the rumble state but leaves voices, tails and the master filters alone; reset() clears
// those.
void Engine::prepare(double rate, SimdPath path) {
    kernels = &kernelsFor(path);
    // The processor limits the rate; anything else still gets delay lines of a sane size.
    if (!(rate >= minSampleRate)) rate = minSampleRate;
    // The negated test above also catches NaN, which fails every comparison, and turns it into the
    // minimum rate.
    rate = std::min(rate, maxSampleRate);
    s.sampleRate = rate;
    s.longestComb = 0;
    for (unsigned i = 0; i < s.combs.size(); ++i) {
        // The product is truncated and one is added, so a line is never empty: 0.0437 s at 48000
        // Hz is 2097.6, giving 2098 samples.
        s.combs[i].assign(static_cast<std::size_t>(combDelays[i] * rate) + 1, 0.0);
        s.longestComb = std::max(s.longestComb, s.combs[i].size());
    }
    s.highpass = 1.0 - std::exp(-highpassOmega / rate);
    s.combIndex.fill(0);
    s.combLow.fill(0.0);
    s.rumbleLow = s.rumbleHigh = 0.0;
    // The lines were just zeroed, so they count as having been quiet for their whole length.
    s.combQuietSamples = s.longestComb;
    // Set before update(), which otherwise returns ahead of the comb feedback and damping.
    s.ready = true;
    // One-pole coefficient with a time constant of 5 ms, about 0.0042 at 48000 Hz.
    s.smoothing = 1.0 - std::exp(-1.0 / (0.005 * rate));
    s.dcPole = std::exp(-dcOmega / rate);
    s.subStepRate = 2.0 * rate;
    s.outputStep = 1.0 / rate;
    // Counted at twice the sample rate: at 48000 Hz the ramp falls by 1/288 per sub-step.
    s.tailStep = 1.0 / (2.0 * rate * tailTime);
    s.tailRamp.clear();
    // The step expression replaces a zero or negative remainder with 0, which ends the loop; the
    // closing 0.0 is then appended, so the ramp finishes at exactly zero despite rounding.
    for (double g = 1.0; g > 0.0; g = g - s.tailStep > 0.0 ? g - s.tailStep : 0.0)
        s.tailRamp.push_back(g);
    s.tailRamp.push_back(0.0);
    update();
}

void Engine::updateLevelTarget(Layer layer) noexcept {
    const auto& p = s.plainValues;
    s.levelTarget[layer] = p[layerParam(layer, enabledOffset)] > 0.5
                               ? decibelsToGain(p[layerParam(layer, levelOffset)])
                               : 0.0;
}

// Recomputes everything derived from the plain values, without allocating. Gains are written as
// targets, which the smoothed values approach later.
void Engine::update() noexcept {
    const double& sr = s.sampleRate;
    const auto& p = s.plainValues;
    for (const Layer layer : {kickA, kickB}) updateLevelTarget(layer);
    s.outputGainTarget = p[bypassIndex] > 0.5 ? 0.0 : decibelsToGain(p[outputIndex]);
    s.rumbleMixTarget = 0.01 * p[rumbleMixIndex];
    s.masterDrive = decibelsToGain(p[masterDriveIndex]);
    // Scales tanh(masterDrive) back to 1. The drive range starts at 0 dB, a gain of 1, so the
    // divisor stays well above 0.
    s.masterDriveNormal = 1.0 / std::tanh(s.masterDrive);
    s.crusherSteps = crushSteps(p[bitDepthIndex]);
    // At twice the rate, limited to 0.43 of the rate.
    s.masterTone = onePoleCoefficient(p[masterToneIndex], 0.43 * sr, 2.0 * sr);
    s.idle = false;  // the smoothers may have somewhere to go
    if (!s.ready) return;
    for (unsigned i = 0; i < s.combs.size(); ++i) {
        const double length = static_cast<double>(s.combs[i].size());
        // Gain per pass that brings the echo down to 0.001, or -60 dB, after the decay time. A
        // 0.0437 s line with a decay of 0.7 s gets 0.001^0.0624, about 0.65.
        s.combFeedback[i] = std::pow(0.001, length / sr / p[rumbleDecayIndex]);
    }
    s.damping = onePoleCoefficient(p[rumbleToneIndex], 0.4 * sr, sr);
}

// Silences everything and jumps the smoothed gains to their targets instead of gliding. Settings
// survive; only the audition, stop and bend controls return to rest.
void Engine::reset() noexcept {
    s.flushClock = 0;
    s.voices.fill(KickVoice{});
    s.tails.fill(KickVoice{});
    s.tailGain.fill(0.0);
    for (auto& line : s.combs) std::fill(line.begin(), line.end(), 0.0);
    s.combIndex.fill(0);
    s.combLow.fill(0.0);
    s.combQuietSamples = s.longestComb;
    s.rumbleLow = s.rumbleHigh = 0.0;
    s.masterTone1 = s.masterTone2 = 0.0;
    s.dcIn = s.dcOut = 0.0;
    s.fadeStep = 0.0;
    s.fade = 1.0;
    // In seconds, standing for a hit long past.
    s.sinceHit = 1000.0;
    s.outputGain = s.outputGainTarget;
    s.rumbleMix = s.rumbleMixTarget;
    s.level = s.levelTarget;
    // Stored directly, because setParameter() would start a fade for all-sounds-off. With the
    // audition back at 0, the next non-zero value fires again.
    setNormalized(auditionTriggerIndex, 0.0);
    setNormalized(allSoundsOffIndex, 0.0);
    setNormalized(pitchBendIndex, normalized(pitchBendIndex, specs[pitchBendIndex].defaultValue));
    s.idle = true;
}

void Engine::setParameter(unsigned index, double value) noexcept {
    if (index >= paramCount) return;
    // Read before the new value overwrites it; the audition case compares the two.
    const double previous = s.normalizedValues[index];
    setNormalized(index, value);
    switch (index) {
        case allSoundsOffIndex:
            // Every point fades, also one that repeats the value: MIDI all-sound-off and
            // all-notes-off arrive this way.
            fadeOut();
            break;
        case auditionTriggerIndex:
            // Any change to a non-zero value fires: 0 to 0.5 and 0.5 to 0.7 both do, while a
            // repeated 0.7 or a return to 0 does not.
            if (s.normalizedValues[index] > 0.0 && s.normalizedValues[index] != previous)
                trigger(1.0, s.plainValues[pitchBendIndex]);
            break;
        default:
            if (index < 2 * layerParamCount) {
                // A layer's level and switch act live; the rest of its sound waits for the
                // next hit. The master chain's values stay as they are.
                updateLevelTarget(index < layerParamCount ? kickA : kickB);
                s.idle = false;
            } else {
                update();
            }
            break;
    }
}

// Loads a whole sound but leaves the three momentary controls as they are, then calls update()
// once for all the values.
void Engine::setSound(const SoundValues& values) noexcept {
    for (unsigned i = 0; i < paramCount; ++i) {
        if (i == pitchBendIndex || i == auditionTriggerIndex || i == allSoundsOffIndex) continue;
        setNormalized(i, values[i]);
    }
    update();
}

// With MIDI tuning on and a bend of 2, note 48 plays 48 - 36 + 2 = 14 semitones up; with tuning
// off only the bend counts.
void Engine::noteOn(int pitch, double velocity) noexcept {
    double semitones = s.plainValues[pitchBendIndex];
    if (s.plainValues[midiTuningIndex] >= 0.5) semitones += pitch - midiBaseNote;
    trigger(std::min(velocity, 1.0), semitones);
}

// Only sets the slope, 1/240 per sample at 48000 Hz. A new hit cancels it.
void Engine::fadeOut() noexcept { s.fadeStep = 1.0 / (fadeTime * s.sampleRate); }

void Engine::trigger(double velocity, double semitones) noexcept {
    constexpr std::array<unsigned, 2> bases{layerBaseA, layerBaseB};
    for (unsigned layer = 0; layer < 2; ++layer) {
        // Must precede start(), which reuses the voice: the copy lets the old sound ramp out
        // beneath the new one.
        s.tails[layer] = s.voices[layer];
        s.tailGain[layer] = 1.0;
        s.tailAge[layer] = 0;
        s.voices[layer].start(s.plainValues, bases[layer], velocity, semitones, s.sampleRate);
    }
    s.fadeStep = 0.0;
    s.sinceHit = 0.0;
    s.fade = 1.0;
    s.idle = false;
}

void Engine::render(double* out, std::size_t count) noexcept {
    if (!s.ready) {
        std::fill(out, out + count, 0.0);
        return;
    }
    // Fetched on each call, since prepare() may have reallocated the lines.
    CombLines lines{};
    for (unsigned i = 0; i < s.combs.size(); ++i) {
        lines.data[i] = s.combs[i].data();
        lines.length[i] = s.combs[i].size();
    }
    while (count > 0) {
        // Checked before every chunk, as the kernel works on the same state.
        if (s.idle) {
            // Every sample is 0 whatever the clocks say, until a hit resets them: they move
            // on in one step.
            s.sinceHit += static_cast<double>(count) * s.outputStep;
            s.flushClock += static_cast<std::uint32_t>(count);
            if (s.fadeStep != 0.0)
                s.fade = std::max(0.0, s.fade - static_cast<double>(count) * s.fadeStep);
            std::fill(out, out + count, 0.0);
            return;
        }
        const std::size_t n = std::min(count, chunk);
        kernels->renderChunk(s, lines, out, n);
        out += n;
        count -= n;
    }
}

StereoSample Engine::tick() noexcept {
    double out = 0.0;
    render(&out, 1);
    return {out, out};
}

// Requires the combs to have been quiet for the longest line, so no echo is still travelling, and
// every smoothed gain to have arrived, since idling would freeze it midway.
bool EngineState::quiet() const noexcept {
    return !voices[0].active && !voices[1].active && tailGain[0] == 0.0 && tailGain[1] == 0.0 &&
           masterTone1 == 0.0 && masterTone2 == 0.0 && dcIn == 0.0 && dcOut == 0.0 &&
           rumbleLow == 0.0 && rumbleHigh == 0.0 && combQuietSamples >= longestComb &&
           level[0] == levelTarget[0] && level[1] == levelTarget[1] &&
           outputGain == outputGainTarget && rumbleMix == rumbleMixTarget;
}

}  // namespace tarrabel
