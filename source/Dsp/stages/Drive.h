// A layer's drive: the envelope times the waveform, plus the click, through tanh at the
// layer's drive gain and scaled back to unit peak; the end fade beside it for the tone filter.
// Over the whole chunk of one voice, in batches. Real-time.
#pragma once

#include "Dsp/KernelFrame.h"
#include "Dsp/stages/Click.h"
#include "Dsp/stages/Envelope.h"
#include "Dsp/stages/Oscillator.h"
#include "Dsp/stages/RunningExponentialChunk.h"

namespace tarrabel {

template <class Arch>
template <int wave>
void Kernels<Arch>::drive(VoiceWork& w) noexcept {
    KickVoice& v = *w.voice;
    const Envelope<Arch> envelope(v.attack, v.hold, v.decay, v.inverseAttack, v.inverseDecay,
                                  v.curve);
    const Doubles zero(0.0);
    const bool click = w.clicked > w.begin;
    const Doubles clickScale(v.clickScale);
    const Doubles gain(v.drive);
    const Doubles driveNormal(v.driveNormal);
    const Doubles period(v.period);
    const double limit = v.harmonicLimit;
    // The decay's fall e^(-5 u^curve) (for curve 1 a running product) and the click's, ahead
    // of the loop, so that it tests nothing of the sound per batch.
    double decayFall[padded], clickFall[padded];
    if (envelope.curveOne) {
        runningExponential(v.decayFall, w.elapsed, w.begin, w.end, decayFall);
    } else {
        for (int i = w.begin; i < w.end; i += width)
            store(decayFall + i, envelope.fall(load(w.elapsed + i)));
    }
    if (click) runningExponential(v.clickFall, w.elapsed, w.begin, w.end, clickFall);
    // The clock only moves on: past the hold at the chunk's first step, every step is in the
    // decay; before the decay's end at its last, no step has begun the end fade.
    const bool decaying = w.elapsed[w.begin] >= v.holdEnd;
    const bool fading = !(w.elapsed[w.end - 1] < v.attack + v.hold + v.decay);
    w.fading = fading;
    // The triangle's harmonics all below the limit at every step: no test per batch.
    bool allHarmonics = false;
    if constexpr (wave == triangleWave) {
        Doubles highest = load(w.frequency + w.begin);
        for (int i = w.begin + width; i < w.end; i += width)
            highest = xsimd::max(highest, load(w.frequency + i));
        allHarmonics = xsimd::all(highest * 15.0 < Doubles(limit));
    }
    // A loop for each combination of the chunk's flags.
    withFlag(allHarmonics, [&](auto all) {
        withFlag(decaying, [&](auto decayed) {
            withFlag(click, [&](auto clicking) {
                for (int i = w.begin; i < w.end; i += width) {
                    const Doubles t = load(w.elapsed + i);
                    const Doubles fall = load(decayFall + i);
                    const Doubles env =
                        decayed ? envelope.decayed(t, fall) : envelope.levelWithFall(t, fall);
                    const Doubles osc = oscillator::waveform<wave, all, Arch>(
                        load(w.phase + i), load(w.frequency + i), period, limit);
                    Doubles in = xsimd::select(env > zero, osc * env, zero);
                    if (clicking)
                        in = clickAt<Arch>(t, load(w.band + i), clickScale, load(clickFall + i)) +
                             in;
                    store(w.driven + i, fastmath::tanh(in * gain) * driveNormal);
                    store(w.fadeGain + i, fading ? envelope.endFade(t) : Doubles(1.0));
                }
            });
        });
    });
}

}  // namespace tarrabel
