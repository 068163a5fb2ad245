// A layer's drive: the envelope times the waveform, plus the click, through tanh at the
// layer's drive gain and scaled back to unit peak; the end fade beside it for the tone filter.
// Over the whole chunk of one voice, in batches. Real-time.
#pragma once

#include "Plugin/Dsp/KernelFrame.h"
#include "Plugin/Dsp/stages/Click.h"
#include "Plugin/Dsp/stages/Envelope.h"
#include "Plugin/Dsp/stages/Oscillator.h"
#include "Plugin/Dsp/stages/RunningExponential.h"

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
    // The exponential falls of curve 1 and of the click as running products.
    double decayFall[padded], clickFall[padded];
    if (envelope.curveOne) runningExponential(v.decayFall, w.t, w.begin, w.end, decayFall);
    if (click) runningExponential(v.clickFall, w.t, w.begin, w.end, clickFall);
    for (int i = w.begin; i < w.end; i += width) {
        const Doubles t = load(w.t + i);
        const Doubles env =
            envelope.curveOne ? envelope.levelWithFall(t, load(decayFall + i)) : envelope.level(t);
        const Doubles osc =
            oscillator::waveform<wave, Arch>(load(w.p + i), load(w.f + i), period, limit);
        Doubles in = xsimd::select(env > zero, osc * env, zero);
        if (click) in = clickAt<Arch>(t, load(w.band + i), clickScale, load(clickFall + i)) + in;
        store(w.x + i, fastmath::tanh(in * gain) * driveNormal);
        store(w.g + i, envelope.endFade(t));
    }
}

}  // namespace tarrabel
