// A layer's tone filter: two one-pole lowpasses in series at the layer's tone, flushed to 0
// below the flush limit every flushSteps steps, then the velocity gain with polarity and the
// end fade. Sequential, so N voices run side by side. Real-time.
#pragma once

#include "Dsp/KernelFrame.h"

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
    // Each voice flushes at the steps whose count since its hit is a multiple of flushSteps.
    if constexpr (N == 1) {
        // A lone voice: its values in locals, the compiler need not fear its stores.
        VoiceWork& v = *w[0];
        double t1 = tone1[0], t2 = tone2[0];
        const double k = c[0], keep = 1.0 - c[0], scale = gain[0];
        const double* x = v.driven;
        const double* fade = v.fadeGain;
        double* out = v.out;
        withFlag(v.fading, [&](auto fading) {
            eachFlushRun(v.firstStep, v.begin, v.end, [&](int s, auto flush) {
                t1 = onePole(t1, x[s], k, keep);
                if (flush) t1 = flushed(t1);
                t2 = onePole(t2, t1, k, keep);
                if (flush) t2 = flushed(t2);
                out[s] = fading ? t2 * scale * fade[s] : t2 * scale;
            });
        });
        v.voice->tone1 = t1;
        v.voice->tone2 = t2;
        return;
    }
    std::uint32_t residue[N];  // chunk steps s with s % flushSteps == residue flush
    for (int v = 0; v < N; ++v) residue[v] = (0u - w[v]->firstStep) % flushSteps;
    eachStep<N>(
        w,
        [&](int s, int v) {
            const bool flush = static_cast<std::uint32_t>(s) % flushSteps == residue[v];
            tone1[v] = onePole(tone1[v], w[v]->driven[s], c[v], 1.0 - c[v]);
            if (flush) tone1[v] = flushed(tone1[v]);
            tone2[v] = onePole(tone2[v], tone1[v], c[v], 1.0 - c[v]);
            if (flush) tone2[v] = flushed(tone2[v]);
            w[v]->out[s] = tone2[v] * gain[v] * w[v]->fadeGain[s];
        },
        [&]<class B>(int g, int begin, int end) {
            B t1 = lanes<B>([&](int j) { return tone1[g + j]; });
            B t2 = lanes<B>([&](int j) { return tone2[g + j]; });
            const B k = lanes<B>([&](int j) { return c[g + j]; });
            const B keep = lanes<B>([&](int j) { return 1.0 - c[g + j]; });
            const B scale = lanes<B>([&](int j) { return gain[g + j]; });
            const B flushAt = lanes<B>([&](int j) { return static_cast<double>(residue[g + j]); });
            std::uint32_t flushing = 0;  // bit r: some lane flushes where s % flushSteps is r
            for (int j = 0; j < static_cast<int>(B::size); ++j) flushing |= 1u << residue[g + j];
            for (int s = begin; s < end; ++s) {
                const std::uint32_t r = static_cast<std::uint32_t>(s) % flushSteps;
                const bool flush = ((flushing >> r) & 1u) != 0;
                const auto lane = flushAt == B(static_cast<double>(r));
                t1 = fusedMulAdd<B>(t1, keep,
                                    lanes<B>([&](int j) { return w[g + j]->driven[s]; }) * k);
                if (flush) t1 = xsimd::select(lane, flushedBatch<B>(t1), t1);
                t2 = fusedMulAdd<B>(t2, keep, t1 * k);
                if (flush) t2 = xsimd::select(lane, flushedBatch<B>(t2), t2);
                const B o = t2 * scale * lanes<B>([&](int j) { return w[g + j]->fadeGain[s]; });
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
