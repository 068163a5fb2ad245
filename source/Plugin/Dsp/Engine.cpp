#include "Plugin/Dsp/Engine.h"

#include <algorithm>
#include <cmath>

#include "Plugin/Core/Constants.h"
#include "Plugin/Dsp/stages/Crusher.h"

namespace tarrabel {
namespace {

constexpr std::array<double, 4> combDelays{0.0437, 0.0611, 0.0797, 0.0973};  // s
constexpr double highpassOmega = 188.49555921538757;                         // 2 pi 30 Hz
constexpr double dcOmega = 75.39822368615503;                                // 2 pi 12 Hz
constexpr double tailTime = 0.003;                                           // s

}  // namespace

Engine::Engine() {
    const SoundValues defaults = defaultSound();
    for (unsigned i = 0; i < paramCount; ++i) setNormalized(i, defaults[i]);
}

void Engine::setNormalized(unsigned index, double value) noexcept {
    normalizedValues[index] = clampUnit(value);
    plainValues[index] = plain(index, normalizedValues[index]);
}

void Engine::prepare(double rate, SimdPath path) {
    kernels = &kernelsFor(path);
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
    masterDriveNormal = 1.0 / std::tanh(masterDrive);
    crusherSteps = crushSteps(p[bitDepthIndex]);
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
    idle = false;
}

void Engine::render(double* out, std::size_t count) noexcept {
    if (!ready) {
        std::fill(out, out + count, 0.0);
        return;
    }
    CombLines lines{};
    for (unsigned i = 0; i < combs.size(); ++i) {
        lines.data[i] = combs[i].data();
        lines.length[i] = combs[i].size();
    }
    while (count > 0) {
        if (idle) {
            // Every sample is 0 whatever the clocks say, until a hit resets them: they move
            // on in one step.
            sinceHit += static_cast<double>(count) * outputStep;
            if (fadeStep != 0.0) fade = std::max(0.0, fade - static_cast<double>(count) * fadeStep);
            std::fill(out, out + count, 0.0);
            return;
        }
        const std::size_t n = std::min(count, chunk);
        kernels->renderChunk(*this, lines, out, n);
        out += n;
        count -= n;
    }
}

StereoSample Engine::tick() noexcept {
    double out = 0.0;
    render(&out, 1);
    return {out, out};
}

bool Engine::quiet() const noexcept {
    return !voices[0].active && !voices[1].active && tailGain[0] == 0.0 && tailGain[1] == 0.0 &&
           masterTone1 == 0.0 && masterTone2 == 0.0 && dcIn == 0.0 && dcOut == 0.0 &&
           rumbleLow == 0.0 && rumbleHigh == 0.0 && combQuietSamples >= longestComb &&
           level[0] == levelTarget[0] && level[1] == levelTarget[1] && output == outputTarget &&
           rumbleMix == rumbleMixTarget;
}

}  // namespace tarrabel
