// The voices' running exponentials (RunningExponential.h) over a chunk: a batch of steps at
// a time, the anchors computed exactly where the run's step count reaches them. Real-time.
#pragma once

#include <cstdint>

#include "Dsp/KernelFrame.h"
#include "Dsp/RunningExponential.h"

namespace tarrabel {

template <class Arch>
void Kernels<Arch>::runningExponential(RunningExponential& e, const double* t, int from, int to,
                                       double* out) noexcept {
    constexpr int period = RunningExponential::period;
    static_assert(width <= RunningExponential::pad);
    const double* powers = e.powers.data() + RunningExponential::pad;
    const Doubles lane = lanes([](int j) { return static_cast<double>(j); });
    std::uint32_t steps = e.steps;
    double anchor = e.anchor;
    for (int s = from; s < to;) {
        int m = static_cast<int>(steps % period);
        if (m == 0) anchor = __builtin_exp(e.rate * (t[s] - e.origin));
        // The batches wholly before the next anchor step, then the one that reaches it.
        const Doubles scale(anchor);
        const int room = (period - m) / width;
        const int asked = (to - s + width - 1) / width;
        const int batches = room < asked ? room : asked;
        for (int b = 0; b < batches; ++b)
            store(out + s + b * width, scale * load(powers + m + b * width));
        m += batches * width;
        s += batches * width;
        steps = steps - steps % period + static_cast<std::uint32_t>(m);
        if (s >= to || m == period) continue;
        Doubles value = scale * load(powers + m);
        const int next = period - m;  // the lane of the next anchor step
        // An anchor past the chunk's last step waits for the call that reaches it.
        if (s + next < to) {
            const double following = __builtin_exp(e.rate * (t[s + next] - e.origin));
            value = xsimd::select(lane < Doubles(static_cast<double>(next)), value,
                                  Doubles(following) * load(powers + m - period));
            anchor = following;
        }
        store(out + s, value);
        steps += static_cast<std::uint32_t>(width);
        s += width;
    }
    // The run has advanced by the steps asked for (the last batch may have gone past them).
    e.steps += static_cast<std::uint32_t>(to - from);
    e.anchor = anchor;
}

}  // namespace tarrabel
