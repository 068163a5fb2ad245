// The master bit crusher: quantises to 2^(bits - 1) steps per unit and mixes the
// quantisation error in, over the layers' sum at twice the sample rate. Real-time (the
// engine's update and its kernels call it).
#pragma once

#include <cmath>
#include <xsimd/xsimd.hpp>

#include "Dsp/KernelFrame.h"

namespace tarrabel {

// Quantisation steps per unit of full scale for a bit depth (4..16): 8 to 32768.
inline double crushSteps(double bitDepth) noexcept { return std::pow(2.0, bitDepth - 1.0); }

// round(x) with halves away from zero, as std::round, for |x| < 2^51.
template <class A>
[[gnu::always_inline]] inline xsimd::batch<double, A> roundHalfAway(
    xsimd::batch<double, A> x) noexcept {
    using Doubles = xsimd::batch<double, A>;
    const Doubles magnitude = xsimd::abs(x);
    const Doubles twoTo52(4503599627370496.0);
    const Doubles even = (magnitude + twoTo52) - twoTo52;  // halves to even
    const Doubles rounded = xsimd::select(magnitude - even == Doubles(0.5), even + 1.0, even);
    return rounded | (x & Doubles(-0.0));
}

// x moved by `mix` (0..1) of the way to its nearest step, halves rounded away from zero.
template <class A>
[[gnu::always_inline]] inline xsimd::batch<double, A> crush(xsimd::batch<double, A> x,
                                                            xsimd::batch<double, A> steps,
                                                            xsimd::batch<double, A> mix) noexcept {
    return x + (roundHalfAway(steps * x) / steps - x) * mix;
}

template <class Arch>
void Kernels<Arch>::crusher(const EngineState& e, double* x, int steps) noexcept {
    const double crusherMix = 0.01 * e.plainValues[crusherMixIndex];
    if (!(crusherMix > 0.0)) return;
    const Doubles stepsPerUnit(e.crusherSteps);
    const Doubles crushMix(crusherMix);
    for (int i = 0; i < steps; i += width) store(x + i, crush(load(x + i), stepsPerUnit, crushMix));
}

}  // namespace tarrabel
