#include "Plugin/Engine.h"

#include <algorithm>
#include <cmath>

#include "Plugin/Config.h"
#include "Plugin/Crusher.h"
#include "Plugin/FastMath.h"

namespace tarrabel {
namespace {

constexpr std::array<double, 4> combDelays{0.0437, 0.0611, 0.0797, 0.0973};  // s
constexpr double highpassOmega = 188.49555921538757;                         // 2 pi 30 Hz
constexpr double dcOmega = 75.39822368615503;                                // 2 pi 12 Hz
constexpr double tailTime = 0.003;                                           // s
constexpr double duckingTime = 0.14;                                         // s
constexpr int duckingAnchorInterval = 15;

// One step of a gain smoother. A smoother that no longer moves is put on its target (it is
// within rounding of it), and one heading for 0 is flushed, so it never turns subnormal.
double smoothed(double value, double target, double coefficient) noexcept {
    const double next = value + (target - value) * coefficient;
    return next == value ? target : flushed(next);
}

}  // namespace

Engine::Engine() {
    const SoundValues defaults = defaultSound();
    for (unsigned i = 0; i < paramCount; ++i) setNormalized(i, defaults[i]);
}

void Engine::setNormalized(unsigned index, double value) noexcept {
    normalizedValues[index] = clampUnit(value);
    plainValues[index] = plain(index, normalizedValues[index]);
}

void Engine::prepare(double rate) {
    // The processor limits the rate; anything else still gets delay lines of a sane size.
    if (!(rate >= minSampleRate)) rate = minSampleRate;
    rate = std::min(rate, maxSampleRate);
    sampleRate = rate;
    longestComb = 0;
    for (unsigned i = 0; i < combs.size(); ++i) {
        combs[i].assign(static_cast<std::size_t>(combDelays[i] * rate) + 1, 0.0);
        longestComb = std::max(longestComb, combs[i].size());
    }
    highpass = 1.0 - std::exp(-highpassOmega / rate);
    combIndex.fill(0);
    combLow.fill(0.0);
    rumbleLow = rumbleHigh = 0.0;
    combQuietSamples = longestComb;
    ready = true;
    smoothing = 1.0 - std::exp(-1.0 / (0.005 * rate));
    dcPole = std::exp(-dcOmega / rate);
    subStepRate = 2.0 * rate;
    outputStep = 1.0 / rate;
    tailStep = 1.0 / (2.0 * rate * tailTime);
    duckingRatio = std::exp(-1.0 / (duckingTime * rate));
    update();
}

void Engine::update() noexcept {
    const double& sr = sampleRate;
    const auto& p = plainValues;
    for (const Layer layer : {kickA, kickB}) {
        levelTarget[layer] = p[layerParam(layer, enabledOffset)] > 0.5
                                 ? decibelsToGain(p[layerParam(layer, levelOffset)])
                                 : 0.0;
    }
    outputTarget = p[bypassIndex] > 0.5 ? 0.0 : decibelsToGain(p[outputIndex]);
    rumbleMixTarget = 0.01 * p[rumbleMixIndex];
    masterDrive = decibelsToGain(p[masterDriveIndex]);
    masterTone = 1.0 - std::exp(-twoPi * std::min(p[masterToneIndex], 0.43 * sr) / (2.0 * sr));
    idle = false;  // the smoothers may have somewhere to go
    if (!ready) return;
    for (unsigned i = 0; i < combs.size(); ++i) {
        const double length = static_cast<double>(combs[i].size());
        combFeedback[i] = std::pow(0.001, length / sr / p[rumbleDecayIndex]);
    }
    damping = 1.0 - std::exp(-twoPi * std::min(p[rumbleToneIndex], 0.4 * sr) / sr);
}

void Engine::reset() noexcept {
    voices.fill(KickVoice{});
    tails.fill(KickVoice{});
    tailGain.fill(0.0);
    for (auto& line : combs) std::fill(line.begin(), line.end(), 0.0);
    combIndex.fill(0);
    combLow.fill(0.0);
    combQuietSamples = longestComb;
    rumbleLow = rumbleHigh = 0.0;
    masterTone1 = masterTone2 = 0.0;
    dcIn = dcOut = 0.0;
    fadeStep = 0.0;
    fade = 1.0;
    sinceHit = 1000.0;
    ducking = 0.0;
    duckingStepsToAnchor = 0;
    output = outputTarget;
    rumbleMix = rumbleMixTarget;
    level = levelTarget;
    setNormalized(auditionTriggerIndex, 0.0);
    setNormalized(pitchBendIndex, normalized(pitchBendIndex, specs[pitchBendIndex].defaultValue));
    idle = true;
}

void Engine::trigger(double velocity, double semitones) noexcept {
    constexpr std::array<unsigned, 2> bases{layerBaseA, layerBaseB};
    for (unsigned layer = 0; layer < 2; ++layer) {
        tails[layer] = voices[layer];
        tailGain[layer] = 1.0;
        voices[layer].start(plainValues, bases[layer], velocity, semitones, sampleRate);
    }
    fadeStep = 0.0;
    sinceHit = 0.0;
    fade = 1.0;
    duckingStepsToAnchor = 0;
    idle = false;
}

void Engine::runPairs(std::array<KickVoice, 2>& pair, std::array<int, 2> steps,
                      std::array<std::array<double, 2>, 2>& out) noexcept {
    const bool both = steps[0] == 2 && steps[1] == 2 && pair[0].active && pair[1].active;
    if (both) {
        KickVoice::tickPairs(subStepRate, pair[0], pair[1], out[0], out[1]);
        return;
    }
    for (unsigned layer = 0; layer < 2; ++layer) {
        KickVoice& voice = pair[layer];
        out[layer] = {0.0, 0.0};
        if (!voice.active || steps[layer] == 0) continue;
        if (steps[layer] == 2) {
            out[layer] = voice.tickPair(subStepRate);
        } else {
            out[layer][0] = voice.tick(subStepRate);
        }
    }
}

void Engine::render(double* out, std::size_t count) noexcept {
    for (std::size_t k = 0; k < count; ++k) out[k] = tick().left;
}

bool Engine::quiet() const noexcept {
    return !voices[0].active && !voices[1].active && tailGain[0] == 0.0 && tailGain[1] == 0.0 &&
           masterTone1 == 0.0 && masterTone2 == 0.0 && dcIn == 0.0 && dcOut == 0.0 &&
           rumbleLow == 0.0 && rumbleHigh == 0.0 && combQuietSamples >= longestComb &&
           level[0] == levelTarget[0] && level[1] == levelTarget[1] && output == outputTarget &&
           rumbleMix == rumbleMixTarget;
}

StereoSample Engine::tickSounding() noexcept {
    for (unsigned layer = 0; layer < 2; ++layer) {
        level[layer] = smoothed(level[layer], levelTarget[layer], smoothing);
    }
    output = smoothed(output, outputTarget, smoothing);
    rumbleMix = smoothed(rumbleMix, rumbleMixTarget, smoothing);

    const double crusherMix = 0.01 * plainValues[crusherMixIndex];
    if (crusherMix > 0.0 && plainValues[bitDepthIndex] != cachedBitDepth) {
        cachedBitDepth = plainValues[bitDepthIndex];
        crusherSteps = crushSteps(cachedBitDepth);
    }
    if (masterDrive != cachedMasterDrive) {
        cachedMasterDrive = masterDrive;
        masterDriveNormal = 1.0 / std::tanh(masterDrive);
    }

    // Both sub-steps of every voice and tail first, then the master stages of both: the voices
    // do not depend on the master chain, and steps that do not depend on each other can run
    // side by side. A tail runs, and its gain falls, only in the sub-steps that begin above 0.
    std::array<std::array<double, 2>, 2> voiced{};
    std::array<std::array<double, 2>, 2> tailed{};
    std::array<std::array<double, 2>, 2> tailGains{};
    std::array<int, 2> tailSteps{};
    for (unsigned layer = 0; layer < 2; ++layer) {
        const double g0 = tailGain[layer];
        const double g1 = std::max(0.0, g0 - tailStep);
        tailGains[layer] = {g0, g1};
        tailSteps[layer] = g0 > 0.0 ? (g1 > 0.0 ? 2 : 1) : 0;
        if (tailSteps[layer] != 0) tailGain[layer] = g1 > 0.0 ? std::max(0.0, g1 - tailStep) : g1;
    }
    runPairs(voices, {2, 2}, voiced);
    runPairs(tails, tailSteps, tailed);
    std::array<double, 2> x{0.0, 0.0};
    for (unsigned layer = 0; layer < 2; ++layer) {
        for (unsigned sub = 0; sub < 2; ++sub) {
            double v = voiced[layer][sub];
            if (sub < static_cast<unsigned>(tailSteps[layer]))
                v += tailed[layer][sub] * tailGains[layer][sub];
            x[sub] += v * level[layer];
        }
    }
    if (crusherMix > 0.0) {
        for (double& sum : x) sum = crush(sum, crusherSteps, crusherMix);
    }
    const Double2 driven = fastTanh(Double2{x[0], x[1]} * masterDrive) * masterDriveNormal;
    x = {driven[0], driven[1]};
    double dry = 0.0;
    for (const double sum : x) {
        masterTone1 = flushed(masterTone1 + (sum - masterTone1) * masterTone);
        const double y = masterTone2 + (masterTone1 - masterTone2) * masterTone;
        if (std::fabs(y) < flushLimit) {
            masterTone2 = 0.0;
        } else {
            masterTone2 = y;
            dry += 0.5 * y;
        }
    }

    sinceHit += outputStep;

    // Rumble combs; while their lines hold only zeros and nothing comes in, they rest.
    const double input = 0.23 * dry;
    double combSum = 0.0;
    if (input != 0.0 || combQuietSamples < longestComb) {
        bool silent = true;
        for (unsigned i = 0; i < combs.size(); ++i) {
            std::vector<double>& line = combs[i];
            if (line.empty()) continue;
            std::size_t j = combIndex[i];
            const double s = line[j];
            const double low = flushed(combLow[i] + (s - combLow[i]) * damping);
            combLow[i] = low;
            const double written = flushed(low * combFeedback[i] + input);
            line[j] = written;
            combIndex[i] = ++j == line.size() ? 0 : j;
            combSum += s;
            silent = silent && written == 0.0 && low == 0.0;
        }
        combQuietSamples = silent ? combQuietSamples + 1 : 0;
    }

    double wet = 0.0;
    if (combSum != 0.0 || rumbleLow != 0.0 || rumbleHigh != 0.0) {
        rumbleLow = flushed(rumbleLow + (combSum - rumbleLow) * damping);
        const double h = rumbleHigh + (rumbleLow - rumbleHigh) * highpass;
        double saturatorInput = 0.0;
        if (std::fabs(h) < flushLimit) {
            rumbleHigh = 0.0;
            saturatorInput = rumbleLow * 1.8;
        } else {
            rumbleHigh = h;
            saturatorInput = (rumbleLow - h) * 1.8;
        }
        if (rumbleMix != 0.0) wet = fastTanh(saturatorInput);
    }

    if (sinceHit < duckingOver) {
        const bool anchor = duckingStepsToAnchor == 0;
        ducking = anchor ? std::exp(-sinceHit / duckingTime) : ducking * duckingRatio;
        duckingStepsToAnchor = anchor ? duckingAnchorInterval : duckingStepsToAnchor - 1;
    } else {
        ducking = 0.0;
    }
    const double duck = 1.0 - 0.01 * plainValues[rumbleDuckingIndex] * ducking;
    const double z = rumbleMix * wet * duck + dry;

    const double y = flushed(dcPole * dcOut + (z - dcIn));
    dcIn = z;
    dcOut = y;

    fade = fade - fadeStep > 0.0 ? fade - fadeStep : 0.0;
    if (quiet()) {
        idle = true;
        duckingStepsToAnchor = 0;  // the clock keeps running without the running product
    }
    const double out = fastTanh(y * output * (1.0 / 0.97)) * 0.97 * fade;
    return {out, out};
}

}  // namespace tarrabel
