// The layer mix: each layer's voice and, while its gain lasts, its tail (the voice the last
// hit cut short, fading out over 3 ms along the engine's tail ramp) rendered at twice the
// sample rate, at the layer's smoothed level, summed into x. Real-time.
#pragma once

#include "Dsp/KernelFrame.h"

namespace tarrabel {

template <class Arch>
void Kernels<Arch>::layerMix(EngineState& e, int steps, const double (*levels)[chunk],
                             double* x) noexcept {
    // The voices and the tails that still have gain, at twice the rate.
    VoiceWork work[4];
    double voiced[2][padded];
    double tailed[2][padded];
    const double* tailGains[2] = {nullptr, nullptr};
    int tailSteps[2] = {0, 0};
    int voiceCount = 0;
    for (int layer = 0; layer < 2; ++layer) {
        auto add = [&](KickVoice& voice, double* to, int count) {
            VoiceWork& w = work[voiceCount++];
            w.voice = &voice;
            w.out = to;
            w.steps = count;
        };
        add(e.voices[layer], voiced[layer], steps);
        int run = 0;
        const std::size_t age = e.tailAge[layer];
        if (e.tailGain[layer] > 0.0 && age + 1 < e.tailRamp.size()) {
            const std::size_t left = e.tailRamp.size() - 1 - age;  // steps with some gain
            run = left < static_cast<std::size_t>(steps) ? static_cast<int>(left) : steps;
            tailGains[layer] = e.tailRamp.data() + age;
            e.tailAge[layer] = age + static_cast<std::size_t>(run);
            e.tailGain[layer] = e.tailRamp[e.tailAge[layer]];
        } else {
            e.tailGain[layer] = 0.0;
        }
        tailSteps[layer] = run;
        if (run > 0) add(e.tails[layer], tailed[layer], run);
    }
    renderVoices(work, voiceCount, e.subStepRate);

    fill(x, 0, steps, 0.0);
    for (int layer = 0, at = 0; layer < 2; ++layer) {
        const bool voiceSilent = work[at].silent;
        // A silent tail adds nothing.
        const int tailRun = tailSteps[layer] > 0 && !work[at + 1].silent ? tailSteps[layer] : 0;
        at += tailSteps[layer] > 0 ? 2 : 1;
        if (voiceSilent) {
            if (tailRun == 0) continue;
            fill(voiced[layer], 0, steps, 0.0);
        }
        double* v = voiced[layer];
        for (int s = 0; s < tailRun; ++s) v[s] += tailed[layer][s] * tailGains[layer][s];
        const double* level = levels[layer];
        int s = 0;
        // A settled level (Smoothers.h) holds its first entry for the whole chunk.
        const bool settled = level[0] == e.levelTarget[layer];
        if (settled) {
            const Doubles l(level[0]);
            for (; s + width <= steps; s += width) store(x + s, load(x + s) + load(v + s) * l);
        }
        for (; s < steps; ++s) x[s] += v[s] * level[settled ? 0 : s >> 1];
    }
    fill(x, steps, steps + width, 0.0);
}

}  // namespace tarrabel
