// The master tone: two one-pole lowpasses in series at twice the sample rate, each pair of
// sub-steps averaged into one output sample, the dry signal; the states flushed every
// flushSteps output samples. Sequential. Real-time.
#pragma once

#include "Plugin/Dsp/KernelFrame.h"

namespace tarrabel {

template <class Arch>
void Kernels<Arch>::masterTone(EngineState& e, const double* x, int n, double* dry) noexcept {
    double tone1 = e.masterTone1;
    double tone2 = e.masterTone2;
    const double toneCoefficient = e.masterTone;
    const double keep = 1.0 - toneCoefficient;
    eachFlushRun(e.flushClock, n, [&](int k, auto flush) {
        double y[2];
        for (int sub = 0; sub < 2; ++sub) {
            tone1 = onePole(tone1, x[2 * k + sub], toneCoefficient, keep);
            if (flush) tone1 = flushed(tone1);
            y[sub] = onePole(tone2, tone1, toneCoefficient, keep);
            if (flush) y[sub] = flushed(y[sub]);
            tone2 = y[sub];
        }
        dry[k] = 0.5 * (y[0] + y[1]);  // the halves' sum, exactly
    });
    e.masterTone1 = tone1;
    e.masterTone2 = tone2;
}

}  // namespace tarrabel
