// The kick voice's oscillator: sine, band-limited triangle (odd harmonics below a limit),
// and square and saw with two-sample polynomial step corrections, at a phase in cycles.
// Pure functions; real-time (called by KickVoice::tick).
#pragma once

#include <array>
#include <cstdint>

#include "Plugin/FastMath.h"

namespace tarrabel {

enum Waveform : int32_t { sineWave = 0, triangleWave = 1, squareWave = 2, sawWave = 3 };

// Correction of a unit step at phase 0, spread over one phase increment dt either side.
inline double blep(double x, double dt) noexcept {
    if (x < dt) {
        const double y = x / dt;
        return 2.0 * y - y * y - 1.0;
    }
    if (x > 1.0 - dt) {
        const double y = (x - 1.0) / dt;
        return y * y + 2.0 * y + 1.0;
    }
    return 0.0;
}

// Triangle of fundamental f at phase p from its harmonics 1, 3, ..., 15 below `limit` (Hz).
// Harmonic k is reached by rotating (sin w, cos w) k - 1 times by 2w: rotations keep their
// rounding errors from growing, unlike the two-term recurrence near w = 0 and w = pi/2.
inline double triangle(double p, double f, double limit) noexcept {
    // +-1/k^2 for k = 3, 5, ..., 15.
    static constexpr std::array<double, 7> weights{-1.0 / 9,   1.0 / 25,  -1.0 / 49, 1.0 / 81,
                                                   -1.0 / 121, 1.0 / 169, -1.0 / 225};
    double s = 0.0;
    double c = 1.0;
    sinCos2Pi(p, s, c);
    double sum = f < limit ? s : 0.0;
    const double s2 = 2.0 * s * c;    // sin 2w
    const double c2 = c * c - s * s;  // cos 2w
    for (unsigned i = 0; i < weights.size(); ++i) {
        const double k = 3.0 + 2.0 * i;
        if (!(k * f < limit)) break;  // k f only grows with k
        const double next = s * c2 + c * s2;
        c = c * c2 - s * s2;
        s = next;
        sum += weights[i] * s;
    }
    return sum * 0.8105694691387022;  // 8 / pi^2
}

// The same for two phases and fundamentals at once. Harmonics come from doubling rotations
// (by 2w, 4w and 8w) in a tree, so few steps depend on each other.
inline Double2 triangle(Double2 p, Double2 f, double limit) noexcept {
    struct Turn {
        Double2 s, c;
    };
    auto rotate = [](const Turn& a, const Turn& b) {
        return Turn{a.s * b.c + a.c * b.s, a.c * b.c - a.s * b.s};
    };
    auto twice = [](const Turn& a) { return Turn{2.0 * a.s * a.c, a.c * a.c - a.s * a.s}; };
    Turn h1{Double2{0.0, 0.0}, Double2{1.0, 1.0}};
    sinCos2Pi(p, h1.s, h1.c);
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
    constexpr Double2 zero{0.0, 0.0};
    // +-sin(k w) / k^2 where k f is below the limit.
    auto term = [&](double k, double weight, const Turn& h) {
        return k * f < limit ? weight * h.s : zero;
    };
    const Double2 low = (term(1.0, 1.0, h1) + term(3.0, -1.0 / 9, h3)) +
                        (term(5.0, 1.0 / 25, h5) + term(7.0, -1.0 / 49, h7));
    const Double2 high = (term(9.0, 1.0 / 81, h9) + term(11.0, -1.0 / 121, h11)) +
                         (term(13.0, 1.0 / 169, h13) + term(15.0, -1.0 / 225, h15));
    return (low + high) * 0.8105694691387022;
}

inline double square(double p, double dt) noexcept {
    double q = p + 0.5;
    if (q >= 1.0) q -= 1.0;
    return (p < 0.5 ? 1.0 : -1.0) + blep(p, dt) - blep(q, dt);
}

inline double saw(double p, double dt) noexcept { return 2.0 * p - 1.0 - blep(p, dt); }

// One oscillator value; dt = f / rate, `limit` is the triangle's harmonic limit in Hz.
inline double oscillator(int32_t waveform, double p, double dt, double f, double limit) noexcept {
    switch (waveform) {
        case sineWave:
            return sin2Pi(p);
        case triangleWave:
            return triangle(p, f, limit);
        case squareWave:
            return square(p, dt);
        default:
            return saw(p, dt);
    }
}

}  // namespace tarrabel
