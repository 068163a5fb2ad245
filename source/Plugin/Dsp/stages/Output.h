// The output: the dry signal plus the ducked rumble at its mix, a 12 Hz DC blocker, the
// smoothed output gain, a soft clip at 0.97 and the fade. Real-time.
#pragma once

#include "Plugin/Dsp/FastMath.h"
#include "Plugin/Dsp/KernelFrame.h"

namespace tarrabel {

template <class Arch>
void Kernels<Arch>::output(EngineState& e, int n, const double* dry, const double* mix,
                           const double* ducked, bool wet, double* outputGain,
                           double* out) noexcept {
    // Mix, DC blocker and fade, sample by sample.
    double blocked[chunk + width];
    double faded[chunk + width];
    {
        double dcIn = e.dcIn;
        double dcOut = e.dcOut;
        const double pole = e.dcPole;
        double fade = e.fade;
        const double fadeStep = e.fadeStep;
        for (int k = 0; k < n; ++k) {
            const double z = wet ? mulAdd(mix[k], ducked[k], dry[k]) : dry[k];
            double y = mulAdd(pole, dcOut, z - dcIn);
            if (flushDue(e.flushClock, k)) y = flushed(y);
            dcIn = z;
            dcOut = y;
            fade = fade - fadeStep > 0.0 ? fade - fadeStep : 0.0;
            blocked[k] = y;
            faded[k] = fade;
        }
        e.dcIn = dcIn;
        e.dcOut = dcOut;
        e.fade = fade;
    }
    fill(blocked, n, n + width, 0.0);
    fill(outputGain, n, n + width, 0.0);
    fill(faded, n, n + width, 0.0);

    // Output gain, soft clip at 0.97 and fade.
    double result[chunk + width];
    for (int k = 0; k < n; k += width) {
        const Doubles y = load(blocked + k) * load(outputGain + k) * (1.0 / 0.97);
        store(result + k, fastmath::tanh(y) * 0.97 * load(faded + k));
    }
    for (int k = 0; k < n; ++k) out[k] = result[k];
}

}  // namespace tarrabel
