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
        auto blocker = [&](auto wetMix) {
            eachFlushRun(e.flushClock, n, [&](int k, auto flush) {
                const double z = wetMix ? mulAdd(mix[k], ducked[k], dry[k]) : dry[k];
                double y = mulAdd(pole, dcOut, z - dcIn);
                if (flush) y = flushed(y);
                dcIn = z;
                dcOut = y;
                blocked[k] = y;
            });
        };
        if (wet) {
            blocker(std::true_type{});
        } else {
            blocker(std::false_type{});
        }
        e.dcIn = dcIn;
        e.dcOut = dcOut;
        double fade = e.fade;
        const double fadeStep = e.fadeStep;
        if (fadeStep == 0.0) {
            fill(faded, 0, n, fade);
        } else {
            for (int k = 0; k < n; ++k) {
                fade = fade - fadeStep > 0.0 ? fade - fadeStep : 0.0;
                faded[k] = fade;
            }
        }
        e.fade = fade;
    }
    fill(blocked, n, n + width, 0.0);
    fill(outputGain, n, n + width, 0.0);
    fill(faded, n, n + width, 0.0);

    // Output gain, soft clip at 0.97 and fade; whole batches straight into out.
    auto clipped = [&](int k) {
        const Doubles y = load(blocked + k) * load(outputGain + k) * (1.0 / 0.97);
        return fastmath::tanh(y) * 0.97 * load(faded + k);
    };
    int k = 0;
    for (; k + width <= n; k += width) store(out + k, clipped(k));
    if (k < n) {
        double rest[width];
        store(rest, clipped(k));
        for (int i = 0; k + i < n; ++i) out[k + i] = rest[i];
    }
}

}  // namespace tarrabel
