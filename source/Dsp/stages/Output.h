// The output: the dry signal plus the ducked rumble at its mix, a 12 Hz DC blocker, the
// smoothed output gain, a soft clip at 0.97 and the fade. Real-time.
#pragma once

#include "Dsp/FastMath.h"
#include "Dsp/KernelFrame.h"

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
        // A settled mix (Smoothers.h) holds its first entry.
        auto blocker = [&](auto wetMix, auto mixSettled) {
            eachFlushRun(e.flushClock, n, [&](int k, auto flush) {
                const double m = mixSettled ? mix[0] : mix[k];
                const double z = wetMix ? mulAdd(m, ducked[k], dry[k]) : dry[k];
                double y = mulAdd(pole, dcOut, z - dcIn);
                if (flush) y = flushed(y);
                dcIn = z;
                dcOut = y;
                blocked[k] = y;
            });
        };
        if (!wet) {
            blocker(std::false_type{}, std::true_type{});
        } else if (mix[0] == e.rumbleMixTarget) {
            blocker(std::true_type{}, std::true_type{});
        } else {
            blocker(std::true_type{}, std::false_type{});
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
    fill(faded, n, n + width, 0.0);
    const bool gainSettled = outputGain[0] == e.outputGainTarget;
    if (!gainSettled) fill(outputGain, n, n + width, 0.0);

    // Output gain, soft clip at 0.97 and fade; whole batches straight into out.
    const Doubles settledGain(outputGain[0]);
    auto clipped = [&](int k) {
        const Doubles gain = gainSettled ? settledGain : load(outputGain + k);
        const Doubles y = load(blocked + k) * gain * (1.0 / 0.97);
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
