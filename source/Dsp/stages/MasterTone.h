// The master tone: two one-pole lowpasses in series at twice the sample rate, each pair of
// sub-steps averaged into one output sample, the dry signal; the states flushed every
// flushSteps output samples. Sequential. Real-time.
#pragma once

#include "Dsp/KernelFrame.h"

namespace tarrabel {

template <class Arch>
void Kernels<Arch>::masterTone(EngineState& e, const double* x, int n, double* dry) noexcept {
    double tone1 = e.masterTone1;
    double tone2 = e.masterTone2;
    const double toneCoefficient = e.masterTone;
    const double keep = 1.0 - toneCoefficient;
    // Two sub-steps as one on each state's chain: y'' = keep^2 y + keep c x0 + c x1.
    const double keep2 = keep * keep, keepC = keep * toneCoefficient;
    eachFlushRun(e.flushClock, n, [&](int k, auto flush) {
        if constexpr (!decltype(flush)::value) {
            const double x0 = x[2 * k], x1 = x[2 * k + 1];
            const double a1 = onePole(tone1, x0, toneCoefficient, keep);
            const double b1 = mulAdd(tone1, keep2, mulAdd(keepC, x0, toneCoefficient * x1));
            const double a2 = onePole(tone2, a1, toneCoefficient, keep);
            const double b2 = mulAdd(tone2, keep2, mulAdd(keepC, a1, toneCoefficient * b1));
            tone1 = b1;
            tone2 = b2;
            dry[k] = 0.5 * (a2 + b2);
            return;
        }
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
