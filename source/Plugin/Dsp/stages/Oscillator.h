// The kick voice's oscillator: the phase of each step, and the waveforms over a batch of
// steps: sine, band-limited triangle (odd harmonics below a limit), and square and saw with
// two-sample polynomial step corrections, at phases in cycles. Real-time.
#pragma once

#include <cstdint>

#include "Plugin/Dsp/FastMath.h"
#include "Plugin/Dsp/KernelFrame.h"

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

// Triangle of fundamental f at phase p from its harmonics 1, 3, ..., 15 below `limit` (Hz).
// Harmonics come from doubling rotations (by 2w, 4w and 8w) in a tree: rotations keep their
// rounding errors from growing, and few steps depend on each other.
template <class A>
[[gnu::always_inline]] inline Doubles<A> triangle(Doubles<A> p, Doubles<A> f,
                                                  double limit) noexcept {
    struct Turn {
        Doubles<A> s, c;
    };
    auto rotate = [](const Turn& a, const Turn& b) {
        return Turn{a.s * b.c + a.c * b.s, a.c * b.c - a.s * b.s};
    };
    auto twice = [](const Turn& a) { return Turn{(a.s + a.s) * a.c, a.c * a.c - a.s * a.s}; };
    Turn h1{Doubles<A>(0.0), Doubles<A>(1.0)};
    fastmath::sinCos2Pi(p, h1.s, h1.c);
    const Turn w2 = twice(h1);
    const Turn h3 = rotate(h1, w2);
    const Turn w4 = twice(w2);
    const Turn h5 = rotate(h1, w4);
    const Turn h7 = rotate(h3, w4);
    const Turn w8 = twice(w4);
    const Turn h9 = rotate(h1, w8);
    const Turn h11 = rotate(h3, w8);
    const Turn h13 = rotate(h5, w8);
    const Turn h15 = rotate(h7, w8);
    const Doubles<A> zero(0.0);
    const Doubles<A> bound(limit);
    // +-sin(k w) / k^2 where k f is below the limit (every harmonic, when the highest is).
    const bool all = xsimd::all(f * 15.0 < bound);
    auto term = [&](double k, double weight, const Turn& h) {
        return all ? h.s * weight : xsimd::select(f * k < bound, h.s * weight, zero);
    };
    const Doubles<A> low = (term(1.0, 1.0, h1) + term(3.0, -1.0 / 9, h3)) +
                           (term(5.0, 1.0 / 25, h5) + term(7.0, -1.0 / 49, h7));
    const Doubles<A> high = (term(9.0, 1.0 / 81, h9) + term(11.0, -1.0 / 121, h11)) +
                            (term(13.0, 1.0 / 169, h13) + term(15.0, -1.0 / 225, h15));
    return (low + high) * 0.8105694691387022;  // 8 / pi^2
}

// Waveform `wave` at phases p (cycles) and frequencies f (Hz), one step `period` s apart;
// the triangle's harmonics stay below `limit` Hz.
template <int wave, class A>
[[gnu::always_inline]] inline Doubles<A> waveform(Doubles<A> p, Doubles<A> f, Doubles<A> period,
                                                  double limit) noexcept {
    if constexpr (wave == sineWave) {
        return fastmath::sin2Pi(p);
    } else if constexpr (wave == triangleWave) {
        return triangle(p, f, limit);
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
    double phase[N], period[N];
    for (int v = 0; v < N; ++v) {
        phase[v] = w[v]->voice->phase;
        period[v] = w[v]->voice->period;
    }
    eachStep<N>(
        w,
        [&](int s, int v) {
            w[v]->p[s] = phase[v];
            const double next = mulAdd(w[v]->f[s], period[v], phase[v]);  // below 1.42
            phase[v] = next >= 1.0 ? next - 1.0 : next;
        },
        [&](int g, int begin, int end) {
            const Doubles one(1.0);
            const Doubles step = lanes([&](int j) { return period[g + j]; });
            Doubles p = lanes([&](int j) { return phase[g + j]; });
            for (int s = begin; s < end; ++s) {
                eachLane(p, [&](int j, double value) { w[g + j]->p[s] = value; });
                const Doubles next =
                    xsimd::fma(lanes([&](int j) { return w[g + j]->f[s]; }), step, p);
                p = xsimd::select(next >= one, next - one, next);
            }
            eachLane(p, [&](int j, double value) { phase[g + j] = value; });
        });
    for (int v = 0; v < N; ++v) {
        w[v]->voice->phase = phase[v];
        fill(w[v]->p, w[v]->end, w[v]->end + width, 0.0);
    }
}

}  // namespace tarrabel
