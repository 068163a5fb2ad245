// exp(rate (t - origin)) over the consecutive steps of a run, t being a voice's clock, as a
// running product: exact at the run's first step and at every `period`-th step after it,
// and that value times the powers of exp(rate step) between. Counted from the run's start,
// a step gets the same value however the steps are split into calls, and the error stays
// within a few units in the last place however long the run (each anchor starts afresh).
// The voice holds one per exponential fall (pitch sweep, click, decay); the kernels' stage
// stages/RunningExponentialChunk.h evaluates it. Plain value; audio thread.
#pragma once

#include <array>
#include <cstdint>

namespace tarrabel {

struct RunningExponential {
    static constexpr int period = 64;
    static constexpr int pad = 4;  // lanes of the widest batch

    // A new run of exp(rate (t - origin)) at steps of `step` s. No allocation.
    void start(double rate, double origin, double step) noexcept;

    double rate = 0.0;        // 1/s
    double origin = 0.0;      // s
    double anchor = 1.0;      // the value at the run's last anchor step
    std::uint32_t steps = 0;  // steps of the run so far
    double tableStep = 0.0;   // rate * step the powers were made for; 0: none yet
    // powers[pad + m] = exp(rate step)^m for m in 0 .. period + pad - 1, zeros before.
    std::array<double, pad + period + pad> powers{};
};

}  // namespace tarrabel
