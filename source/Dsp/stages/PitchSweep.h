// The pitch sweep: each step's frequency, from `sweep` semitones above the resting pitch
// falling exponentially to it (to a thousandth of the sweep in the pitch decay time), capped
// below the sub-step rate. Real-time.
#pragma once

#include "Dsp/FastMath.h"
#include "Dsp/KernelFrame.h"
#include "Dsp/stages/RunningExponentialChunk.h"

namespace tarrabel {

// The share of the sweep left at `t` s: e^(t rate), rate = -ln 1000 / pitch decay. The
// editor's pitch diagram draws the same curve.
template <class Arch>
[[gnu::always_inline]] inline xsimd::batch<double, Arch> sweepLevel(
    xsimd::batch<double, Arch> t, xsimd::batch<double, Arch> rate) noexcept {
    return fastmath::exp(t * rate);
}

template <class Arch>
void Kernels<Arch>::pitchSweep(VoiceWork& w) noexcept {
    KickVoice& v = *w.voice;
    const Doubles cap(v.frequencyCap);
    if (v.sweepDone) {
        const double f = v.frequency < v.frequencyCap ? v.frequency : v.frequencyCap;
        fill(w.frequency, w.begin, w.end + width, f);
        return;
    }
    const Doubles exponent(v.sweepExponent);
    const Doubles frequency(v.frequency);
    // sweepLevel's values, as a running product.
    runningExponential(v.sweepFall, w.elapsed, w.begin, w.end, w.frequency);
    const double lastLevel = w.frequency[w.end - 1];
    for (int i = w.begin; i < w.end; i += width) {
        const Doubles level = load(w.frequency + i);
        // level <= 1 and a sweep of at most 60 st: the exponent stays within ln 32.
        store(w.frequency + i, xsimd::min(frequency * fastmath::expWithin(level * exponent), cap));
    }
    // From here on 2^(sweep * level / 12) is exactly 1: the pitch rests at `frequency` (the
    // level only falls; the bound leaves room for the running product's last few units).
    if (v.sweep * lastLevel < 6e-16) v.sweepDone = true;
}

}  // namespace tarrabel
