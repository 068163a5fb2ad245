// Inline replacements for exp, tanh and sin/cos of a phase in cycles, accurate to a few
// units in the last place (tanh to about 2e-16 absolute), for the voice and engine loops.
// Pure functions, safe on every thread; real-time.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace tarrabel {

namespace fastmath {

// 1/n! for the Taylor series below, computed at compile time.
constexpr double inverseFactorial(int n) {
    double value = 1.0;
    for (int k = 2; k <= n; ++k) value /= k;
    return value;
}

}  // namespace fastmath

// e^x. Outside (-708, 709), and for NaN, the library does the work (rare in the loops).
inline double fastExp(double x) noexcept {
    if (!(x > -708.0 && x < 709.0)) return std::exp(x);
    using fastmath::inverseFactorial;
    constexpr double log2e = 1.4426950408889634;
    // ln 2 in two parts: k * ln2High is exact for every k reached here.
    constexpr double ln2High = 6.93147180369123816490e-01;
    constexpr double ln2Low = 1.90821492927058770002e-10;
    // Adding 1.5 * 2^52 rounds to a whole number in the low bits (round to nearest).
    constexpr double shifter = 6755399441055744.0;
    const double kd = (x * log2e + shifter) - shifter;
    const double r = (x - kd * ln2High) - kd * ln2Low;  // |r| <= 0.35
    // Taylor series to r^13: the remainder is below 1e-17 relative.
    double p = inverseFactorial(13);
    p = p * r + inverseFactorial(12);
    p = p * r + inverseFactorial(11);
    p = p * r + inverseFactorial(10);
    p = p * r + inverseFactorial(9);
    p = p * r + inverseFactorial(8);
    p = p * r + inverseFactorial(7);
    p = p * r + inverseFactorial(6);
    p = p * r + inverseFactorial(5);
    p = p * r + inverseFactorial(4);
    p = p * r + inverseFactorial(3);
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;
    const auto k = static_cast<int64_t>(kd);
    const double scale = std::bit_cast<double>(static_cast<uint64_t>(k + 1023) << 52);
    return p * scale;
}

// tanh(x) with an absolute error of about 2e-16; exactly 0 for 0 and exactly +-1 far out.
inline double fastTanh(double x) noexcept {
    const double a = std::fabs(x);
    if (a > 20.0) return std::copysign(1.0, x);  // tanh(20) rounds to 1
    const double t = 1.0 - 2.0 / (fastExp(2.0 * a) + 1.0);
    return std::copysign(t, x);
}

namespace fastmath {

// sin and cos of x for |x| <= pi/4 (remainders below 5e-17).
inline void sinCosSmall(double x, double& s, double& c) noexcept {
    const double x2 = x * x;
    double ps = -inverseFactorial(15);
    ps = ps * x2 + inverseFactorial(13);
    ps = ps * x2 - inverseFactorial(11);
    ps = ps * x2 + inverseFactorial(9);
    ps = ps * x2 - inverseFactorial(7);
    ps = ps * x2 + inverseFactorial(5);
    ps = ps * x2 - inverseFactorial(3);
    s = x + x * x2 * ps;
    double pc = inverseFactorial(16);
    pc = pc * x2 - inverseFactorial(14);
    pc = pc * x2 + inverseFactorial(12);
    pc = pc * x2 - inverseFactorial(10);
    pc = pc * x2 + inverseFactorial(8);
    pc = pc * x2 - inverseFactorial(6);
    pc = pc * x2 + inverseFactorial(4);
    pc = pc * x2 - 0.5;
    c = 1.0 + x2 * pc;
}

}  // namespace fastmath

// sin(2 pi p) and cos(2 pi p) for a phase 0 <= p < 1 (in cycles). The phase is split
// exactly into a quarter turn n and a rest |r| <= 1/8, so no large argument is reduced.
inline void sinCos2Pi(double p, double& s, double& c) noexcept {
    constexpr double twoPi = 6.283185307179586;
    const int quarter = static_cast<int>(p * 4.0 + 0.5);  // nearest quarter turn, 0..4
    const double r = p - quarter * 0.25;
    double sr = 0.0;
    double cr = 1.0;
    fastmath::sinCosSmall(twoPi * r, sr, cr);
    switch (quarter & 3) {
        case 0: s = sr; c = cr; break;
        case 1: s = cr; c = -sr; break;
        case 2: s = -sr; c = -cr; break;
        default: s = -cr; c = sr; break;
    }
}

inline double sin2Pi(double p) noexcept {
    double s = 0.0;
    double c = 0.0;
    sinCos2Pi(p, s, c);
    return s;
}

}  // namespace tarrabel
