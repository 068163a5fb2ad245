// The kick voice's oscillator: the phase of each step, and the waveforms over a batch of
// steps: sine, band-limited triangle (odd harmonics below a limit), and square and saw with
// two-sample polynomial step corrections, at phases in cycles. Real-time.
#pragma once

#include <array>
#include <cstdint>

#include "Dsp/FastMath.h"
#include "Dsp/KernelFrame.h"

namespace tarrabel {

enum Waveform : int32_t { sineWave = 0, triangleWave = 1, squareWave = 2, sawWave = 3 };

namespace oscillator {

using fastmath::Doubles;

// Correction of a unit step at phase 0, spread over one phase increment dt either side
// (`inverse` is 1 / dt).
template <class A>
[[gnu::always_inline]] inline Doubles<A> blep(Doubles<A> x, Doubles<A> dt,
                                              Doubles<A> inverse) noexcept {
    const Doubles<A> one(1.0);
    const Doubles<A> y0 = x * inverse;
    const Doubles<A> rising = (y0 + y0) - y0 * y0 - one;
    const Doubles<A> y1 = (x - one) * inverse;
    const Doubles<A> falling = y1 * y1 + (y1 + y1) + one;
    return xsimd::select(x < dt, rising, xsimd::select(x > one - dt, falling, Doubles<A>(0.0)));
}

template <class A>
[[gnu::always_inline]] inline Doubles<A> square(Doubles<A> p, Doubles<A> dt) noexcept {
    const Doubles<A> one(1.0);
    const Doubles<A> inverse = one / dt;
    const Doubles<A> shifted = p + 0.5;
    const Doubles<A> q = xsimd::select(shifted >= one, shifted - one, shifted);
    const Doubles<A> level = xsimd::select(p < Doubles<A>(0.5), one, -one);
    return level + blep(p, dt, inverse) - blep(q, dt, inverse);
}

template <class A>
[[gnu::always_inline]] inline Doubles<A> saw(Doubles<A> p, Doubles<A> dt) noexcept {
    return (p + p) - 1.0 - blep(p, dt, Doubles<A>(1.0) / dt);
}

// The triangle's harmonics 2 j + 1 (j = 0 .. 7): +-8 / (pi^2 (2 j + 1)^2).
constexpr std::array<double, 8> triangleWeights = [] {
    std::array<double, 8> w{};
    for (int j = 0; j < 8; ++j) {
        const double k = 2 * j + 1;
        w[static_cast<std::size_t>(j)] =
            (j % 2 == 0 ? 0.8105694691387022 : -0.8105694691387022) / (k * k);
    }
    return w;
}();

// With every harmonic below the limit, the weighted sum is sin w times a polynomial in
// z = cos 2w = 1 - 2 sin^2 w of degree 7: sin((2 j + 1) w) / sin w = S_j(z) with S_0 = 1,
// S_1 = 1 + 2 z, S_(j+1) = 2 z S_j - S_(j-1). Its coefficients stay below 1 (z within
// -1..1), so Horner's rule keeps the rounding errors as small as the recurrence does.
constexpr std::array<double, 8> triangleFit = [] {
    std::array<double, 8> sum{}, previous{}, current{};
    previous[0] = 1.0;  // S_0
    current[0] = 1.0;   // S_1
    current[1] = 2.0;
    for (int j = 0; j < 8; ++j) {
        const std::array<double, 8>& s = j == 0 ? previous : current;
        for (std::size_t i = 0; i < 8; ++i)
            sum[i] += triangleWeights[static_cast<std::size_t>(j)] * s[i];
        if (j == 0) continue;
        std::array<double, 8> next{};
        for (std::size_t i = 0; i < 8; ++i)
            next[i] = (i > 0 ? 2.0 * current[i - 1] : 0.0) - previous[i];
        previous = current;
        current = next;
    }
    return sum;
}();

// The triangle at phase p with all eight harmonics (15 times its frequency below the limit).
template <class A>
[[gnu::always_inline]] inline Doubles<A> triangleAllHarmonics(Doubles<A> p) noexcept {
    const Doubles<A> s1 = fastmath::sin2Pi(p);
    const Doubles<A> z = xsimd::fnma(s1 * s1, Doubles<A>(2.0), Doubles<A>(1.0));
    return fastmath::horner(z, triangleFit) * s1;
}

// Triangle of fundamental f at phase p from its harmonics 1, 3, ..., 15 below `limit` (Hz),
// each step's by the same formula whatever its neighbours in the batch. For a step with
// some harmonics above the limit, the odd harmonics follow sin((k + 2) w) = 2 cos(2w) sin(kw) -
// sin((k - 2) w), so their weighted sum comes from Clenshaw's recurrence run down the
// weights, b_j = weight_j + 2 cos(2w) b_(j+1) - b_(j+2), as (b_0 + b_1) sin w: one sine and
// one fused step per harmonic, and the rounding errors stay small (they grow only linearly).
template <class A>
[[gnu::always_inline]] inline Doubles<A> triangle(Doubles<A> p, Doubles<A> f,
                                                  double limit) noexcept {
    const Doubles<A> bound(limit);
    const auto all = f * 15.0 < bound;
    const Doubles<A> allHarmonics = triangleAllHarmonics(p);
    if (xsimd::all(all)) return allHarmonics;
    const Doubles<A> s1 = fastmath::sin2Pi(p);
    const Doubles<A> twiceCos2 = xsimd::fnma(s1 * s1, Doubles<A>(4.0), Doubles<A>(2.0));
    const Doubles<A> zero(0.0);
    auto weight = [&](int j) {
        const Doubles<A> w(triangleWeights[static_cast<std::size_t>(j)]);
        return xsimd::select(f * (2.0 * j + 1.0) < bound, w, zero);
    };
    Doubles<A> b1 = weight(7), b2 = zero;
    for (int j = 6; j >= 0; --j) {
        const Doubles<A> b = xsimd::fma(twiceCos2, b1, weight(j)) - b2;
        b2 = b1;
        b1 = b;
    }
    return xsimd::select(all, allHarmonics, (b1 + b2) * s1);
}

// Waveform `wave` at phases p (cycles) and frequencies f (Hz), one step `period` s apart;
// the triangle's harmonics stay below `limit` Hz (`allHarmonics`: all of them are, for
// every step of the batch).
template <int wave, bool allHarmonics, class A>
[[gnu::always_inline]] inline Doubles<A> waveform(Doubles<A> p, Doubles<A> f, Doubles<A> period,
                                                  double limit) noexcept {
    if constexpr (wave == sineWave) {
        return fastmath::sin2Pi(p);
    } else if constexpr (wave == triangleWave) {
        return allHarmonics ? triangleAllHarmonics(p) : triangle(p, f, limit);
    } else if constexpr (wave == squareWave) {
        return square(p, f * period);
    } else {
        return saw(p, f * period);
    }
}

}  // namespace oscillator

template <class Arch>
template <int N>
void Kernels<Arch>::phases(VoiceWork* const* w) noexcept {
    // A wrap is rare, so each voice's chain is mostly the one fused step; over the steps all
    // voices sound, the voices side by side, so that their chains overlap.
    double phase[N], period[N];
    const double* f[N];
    double* p[N];
    int shared = 0, sharedEnd = maxSteps;
    for (int v = 0; v < N; ++v) {
        phase[v] = w[v]->voice->phase;
        period[v] = w[v]->voice->period;
        f[v] = w[v]->frequency;
        p[v] = w[v]->phase;
        shared = w[v]->begin > shared ? w[v]->begin : shared;
        sharedEnd = w[v]->end < sharedEnd ? w[v]->end : sharedEnd;
    }
    if (shared > sharedEnd) shared = sharedEnd;
    auto run = [&](int v, int from, int to) {
        double at = phase[v];
#pragma GCC unroll 4
        for (int s = from; s < to; ++s) {
            p[v][s] = at;
            const double next = mulAdd(f[v][s], period[v], at);  // below 1.42
            at = next >= 1.0 ? next - 1.0 : next;
        }
        phase[v] = at;
    };
    for (int v = 0; v < N; ++v) run(v, w[v]->begin, w[v]->begin > shared ? w[v]->begin : shared);
    if constexpr (N > 1) {
        for (int s = shared; s < sharedEnd; ++s) {
            for (int v = 0; v < N; ++v) {
                p[v][s] = phase[v];
                const double next = mulAdd(f[v][s], period[v], phase[v]);
                phase[v] = next >= 1.0 ? next - 1.0 : next;
            }
        }
    } else {
        run(0, shared, sharedEnd);
    }
    for (int v = 0; v < N; ++v) {
        run(v, sharedEnd > w[v]->begin ? sharedEnd : w[v]->begin, w[v]->end);
        w[v]->voice->phase = phase[v];
        fill(p[v], w[v]->end, w[v]->end + width, 0.0);
    }
}

}  // namespace tarrabel
