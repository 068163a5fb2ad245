// A layer's tone filter: two one-pole lowpasses in series at the layer's tone, flushed to 0
// below the flush limit, then the velocity gain with polarity and the end fade. Sequential,
// so N voices run side by side. Real-time.
#pragma once

#include "Plugin/Dsp/KernelFrame.h"

namespace tarrabel {

template <class Arch>
template <int N>
void Kernels<Arch>::toneFilter(VoiceWork* const* w) noexcept {
    double tone1[N], tone2[N], c[N], gain[N];
    for (int v = 0; v < N; ++v) {
        const KickVoice& voice = *w[v]->voice;
        tone1[v] = voice.tone1;
        tone2[v] = voice.tone2;
        c[v] = voice.tone;
        gain[v] = voice.outputGain;
    }
    eachStep<N>(
        w,
        [&](int s, int v) {
            tone1[v] = flushed(mulAdd(w[v]->x[s] - tone1[v], c[v], tone1[v]));
            tone2[v] = flushed(mulAdd(tone1[v] - tone2[v], c[v], tone2[v]));
            w[v]->out[s] = tone2[v] * gain[v] * w[v]->g[s];
        },
        [&](int g, int begin, int end) {
            Doubles t1 = lanes([&](int j) { return tone1[g + j]; });
            Doubles t2 = lanes([&](int j) { return tone2[g + j]; });
            const Doubles k = lanes([&](int j) { return c[g + j]; });
            const Doubles scale = lanes([&](int j) { return gain[g + j]; });
            for (int s = begin; s < end; ++s) {
                t1 = flushedBatch(
                    xsimd::fma(lanes([&](int j) { return w[g + j]->x[s]; }) - t1, k, t1));
                t2 = flushedBatch(xsimd::fma(t1 - t2, k, t2));
                const Doubles o = t2 * scale * lanes([&](int j) { return w[g + j]->g[s]; });
                eachLane(o, [&](int j, double value) { w[g + j]->out[s] = value; });
            }
            eachLane(t1, [&](int j, double value) { tone1[g + j] = value; });
            eachLane(t2, [&](int j, double value) { tone2[g + j] = value; });
        });
    for (int v = 0; v < N; ++v) {
        w[v]->voice->tone1 = tone1[v];
        w[v]->voice->tone2 = tone2[v];
    }
}

}  // namespace tarrabel
