// Inline replacements for exp, tanh and sin/cos of a phase in cycles, accurate to a few
// units in the last place (tanh to about 2e-16 absolute), for the voice and engine loops.
// Pure functions, safe on every thread; real-time.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "Plugin/TanhTable.h"

namespace tarrabel {

namespace fastmath {

// 2^(j/64) for j = 0..63, correctly rounded.
// clang-format off
inline constexpr double exp2Table[64] = {
    1.0, 1.0108892860517005, 1.0218971486541166, 1.0330248790212284,
    1.0442737824274138, 1.0556451783605572, 1.0671404006768237, 1.0787607977571199,
    1.0905077326652577, 1.102382583307841, 1.1143867425958924, 1.1265216186082418,
    1.1387886347566916, 1.1511892299529827, 1.1637248587775775, 1.1763969916502812,
    1.189207115002721, 1.202156731452703, 1.215247359980469, 1.22848053610687,
    1.241857812073484, 1.255380757024691, 1.2690509571917332, 1.2828700160787783,
    1.2968395546510096, 1.3109612115247644, 1.3252366431597413, 1.339667524053303,
    1.3542555469368927, 1.3690024229745905, 1.383909881963832, 1.3989796725383112,
    1.4142135623730951, 1.42961333839197, 1.4451808069770467, 1.460917794180647,
    1.4768261459394993, 1.4929077282912648, 1.5091644275934228, 1.5255981507445384,
    1.5422108254079407, 1.559004400237837, 1.5759808451078865, 1.593142151342267,
    1.6104903319492543, 1.6280274218573478, 1.645755478153965, 1.6636765803267364,
    1.681792830507429, 1.7001063537185235, 1.718619298122478, 1.7373338352737062,
    1.7562521603732995, 1.7753764925265212, 1.7947090750031072, 1.8142521755003989,
    1.8340080864093424, 1.8539791250833855, 1.8741676341103, 1.8945759815869656,
    1.9152065613971474, 1.9360617934922943, 1.9571441241754002, 1.978456026387951,
};
// clang-format on

}  // namespace fastmath

// e^x within about 2 units in the last place. Outside (-708, 709), and for NaN, the
// library does the work (rare in the loops). x = (64 m + j) ln2 / 64 + r with |r| <= ln2 / 128,
// so e^x = 2^m 2^(j/64) e^r with a short polynomial: few steps in a row, for the latency.
inline double fastExp(double x) noexcept {
    if (!(x > -708.0 && x < 709.0)) return std::exp(x);
    constexpr double toSteps = 92.33248261689366;  // 64 / ln 2
    // ln 2 / 64 in two parts: k * high is exact for every k reached here.
    constexpr double stepHigh = 0.01083042469326756;
    constexpr double stepLow = 2.9815858269852933e-12;
    // Adding 1.5 * 2^52 rounds to a whole number held in the low bits (round to nearest).
    constexpr double shifter = 6755399441055744.0;
    const double shifted = x * toSteps + shifter;
    const double kd = shifted - shifter;
    const auto k =
        static_cast<int64_t>(std::bit_cast<uint64_t>(shifted) - std::bit_cast<uint64_t>(shifter));
    const double r = (x - kd * stepHigh) - kd * stepLow;
    // e^r to r^5: the remainder is below 4e-17 relative.
    const double r2 = r * r;
    const double low = 0.5 + r * (1.0 / 6.0);
    const double high = 1.0 / 24.0 + r * (1.0 / 120.0);
    const double p = (1.0 + r) + r2 * (low + r2 * high);
    const double scale = std::bit_cast<double>(static_cast<uint64_t>((k >> 6) + 1023) << 52);
    return fastmath::exp2Table[k & 63] * p * scale;
}

namespace fastmath {

// The interval's polynomial at a (0 <= a < 20), its powers summed in pairs (short chains).
inline double tanhPolynomial(const double* row, double a) noexcept {
    const double t = a - row[0];
    const double* c = row + 1;
    const double t2 = t * t;
    const double t4 = t2 * t2;
    const double t8 = t4 * t4;
    return ((c[0] + c[1] * t) + t2 * (c[2] + c[3] * t)) +
           t4 * ((c[4] + c[5] * t) + t2 * (c[6] + c[7] * t)) + t8 * (c[8] + c[9] * t);
}

}  // namespace fastmath

// tanh(x) within about 2.3e-16; exactly 0 for 0, exactly +-1 from |x| = 20 on, NaN for NaN.
// Piecewise polynomials: no exp and no division on the way, for the latency.
inline double fastTanh(double x) noexcept {
    const double a = std::fabs(x);
    if (!(a < 20.0)) return a >= 20.0 ? std::copysign(1.0, x) : x;
    const auto k = static_cast<int>(a * (1.0 / fastmath::tanhIntervalWidth));
    return std::copysign(fastmath::tanhPolynomial(fastmath::tanhTable[k], a), x);
}

namespace fastmath {

// 1/n! for the Taylor series below, computed at compile time.
constexpr double inverseFactorial(int n) {
    double value = 1.0;
    for (int k = 2; k <= n; ++k) value /= k;
    return value;
}

// sin and cos of x for |x| <= pi/4 (remainders below 5e-17), powers summed in pairs so
// the chain of dependent steps stays short.
inline void sinCosSmall(double x, double& s, double& c) noexcept {
    const double x2 = x * x;
    const double x4 = x2 * x2;
    const double x8 = x4 * x4;
    const double s0 = -inverseFactorial(3) + x2 * inverseFactorial(5);
    const double s1 = -inverseFactorial(7) + x2 * inverseFactorial(9);
    const double s2 = -inverseFactorial(11) + x2 * inverseFactorial(13);
    const double s3 = -inverseFactorial(15);
    s = x + x * x2 * ((s0 + x4 * s1) + x8 * (s2 + x4 * s3));
    const double c0 = -0.5 + x2 * inverseFactorial(4);
    const double c1 = -inverseFactorial(6) + x2 * inverseFactorial(8);
    const double c2 = -inverseFactorial(10) + x2 * inverseFactorial(12);
    const double c3 = -inverseFactorial(14) + x2 * inverseFactorial(16);
    c = 1.0 + x2 * ((c0 + x4 * c1) + x8 * (c2 + x4 * c3));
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
        case 0:
            s = sr;
            c = cr;
            break;
        case 1:
            s = cr;
            c = -sr;
            break;
        case 2:
            s = -sr;
            c = -cr;
            break;
        default:
            s = -cr;
            c = sr;
            break;
    }
}

// Two lanes at once (SSE2 on x86-64): the voice computes two consecutive steps side by side,
// so their long chains of dependent operations overlap.
using Double2 = double __attribute__((vector_size(16)));
using Int2 = int64_t __attribute__((vector_size(16)));

inline Double2 fastExp(Double2 x) noexcept {
    if (!(x[0] > -708.0 && x[0] < 709.0 && x[1] > -708.0 && x[1] < 709.0)) {
        return Double2{fastExp(x[0]), fastExp(x[1])};
    }
    constexpr double toSteps = 92.33248261689366;
    constexpr double stepHigh = 0.01083042469326756;
    constexpr double stepLow = 2.9815858269852933e-12;
    constexpr Double2 shifter{6755399441055744.0, 6755399441055744.0};
    const Double2 shifted = x * toSteps + shifter;
    const Double2 kd = shifted - shifter;
    const Int2 k = std::bit_cast<Int2>(shifted) - std::bit_cast<Int2>(shifter);
    const Double2 r = (x - kd * stepHigh) - kd * stepLow;
    const Double2 r2 = r * r;
    const Double2 low = 0.5 + r * (1.0 / 6.0);
    const Double2 high = 1.0 / 24.0 + r * (1.0 / 120.0);
    const Double2 p = (1.0 + r) + r2 * (low + r2 * high);
    const Int2 j = k & 63;
    const Double2 table{fastmath::exp2Table[j[0]], fastmath::exp2Table[j[1]]};
    const Int2 scale = ((k >> 6) + 1023) << 52;
    return table * p * std::bit_cast<Double2>(scale);
}

inline Double2 fastTanh(Double2 x) noexcept {
    constexpr Int2 signBit{INT64_MIN, INT64_MIN};
    const Int2 bits = std::bit_cast<Int2>(x);
    const Double2 a = std::bit_cast<Double2>(bits & ~signBit);
    // From 19.99 on the polynomials give exactly 1; NaN is put back at the end.
    const Double2 clamped = a < 19.99 ? a : Double2{19.99, 19.99};
    const double* row0 = fastmath::tanhTable[static_cast<int>(clamped[0] * 16.0)];
    const double* row1 = fastmath::tanhTable[static_cast<int>(clamped[1] * 16.0)];
    auto both = [&](int j) { return Double2{row0[j], row1[j]}; };
    const Double2 t = clamped - both(0);
    const Double2 t2 = t * t;
    const Double2 t4 = t2 * t2;
    const Double2 t8 = t4 * t4;
    const Double2 p = ((both(1) + both(2) * t) + t2 * (both(3) + both(4) * t)) +
                      t4 * ((both(5) + both(6) * t) + t2 * (both(7) + both(8) * t)) +
                      t8 * (both(9) + both(10) * t);
    const Double2 withSign = std::bit_cast<Double2>(std::bit_cast<Int2>(p) | (bits & signBit));
    return a == a ? withSign : x;
}

namespace fastmath {

// sin(2 pi p) for 0 <= p < 1, one value or two lanes: folded to |x| <= pi/2 and summed in
// pairs of powers (the terms' chain is short, which is what the voice loop waits on).
template <typename T>
inline T sin2PiOf(T p) noexcept {
    constexpr double twoPi = 6.283185307179586;
    // sin(2 pi p) = sin(2 pi (0.5 - p)) and sin(2 pi (p - 1)): both differences are exact.
    const T r = p < 0.25 ? p : (p < 0.75 ? 0.5 - p : p - 1.0);
    const T x = twoPi * r;
    const T x2 = x * x;
    const T x4 = x2 * x2;
    const T x8 = x4 * x4;
    // Taylor to x^23 (remainder below 2e-18 for |x| <= pi/2).
    const T a = -inverseFactorial(3) + x2 * inverseFactorial(5);
    const T b = -inverseFactorial(7) + x2 * inverseFactorial(9);
    const T c = -inverseFactorial(11) + x2 * inverseFactorial(13);
    const T d = -inverseFactorial(15) + x2 * inverseFactorial(17);
    const T e = -inverseFactorial(19) + x2 * inverseFactorial(21);
    constexpr double f = -inverseFactorial(23);
    const T low = a + x4 * b;
    const T high = (c + x4 * d) + x8 * (e + x4 * f);
    return x + x * x2 * (low + x8 * high);
}

}  // namespace fastmath

inline double sin2Pi(double p) noexcept { return fastmath::sin2PiOf(p); }
inline Double2 sin2Pi(Double2 p) noexcept { return fastmath::sin2PiOf(p); }

inline void sinCos2Pi(Double2 p, Double2& s, Double2& c) noexcept {
    using fastmath::inverseFactorial;
    constexpr double twoPi = 6.283185307179586;
    constexpr Double2 shifter{6755399441055744.0, 6755399441055744.0};
    const Double2 shifted = p * 4.0 + shifter;  // nearest quarter turn
    const Int2 quarter = std::bit_cast<Int2>(shifted) - std::bit_cast<Int2>(shifter);
    const Double2 r = p - (shifted - shifter) * 0.25;  // exact, |r| <= 1/8
    const Double2 x = twoPi * r;
    const Double2 x2 = x * x;
    const Double2 x4 = x2 * x2;
    const Double2 x8 = x4 * x4;
    const Double2 s0 = -inverseFactorial(3) + x2 * inverseFactorial(5);
    const Double2 s1 = -inverseFactorial(7) + x2 * inverseFactorial(9);
    const Double2 s2 = -inverseFactorial(11) + x2 * inverseFactorial(13);
    const Double2 s3 = Double2{0.0, 0.0} - inverseFactorial(15);
    const Double2 sr = x + x * x2 * ((s0 + x4 * s1) + x8 * (s2 + x4 * s3));
    const Double2 c0 = -0.5 + x2 * inverseFactorial(4);
    const Double2 c1 = -inverseFactorial(6) + x2 * inverseFactorial(8);
    const Double2 c2 = -inverseFactorial(10) + x2 * inverseFactorial(12);
    const Double2 c3 = -inverseFactorial(14) + x2 * inverseFactorial(16);
    const Double2 cr = 1.0 + x2 * ((c0 + x4 * c1) + x8 * (c2 + x4 * c3));
    const Int2 odd = (quarter & 1) != 0;
    const Int2 half = (quarter & 2) != 0;
    const Double2 s1q = odd ? cr : sr;
    const Double2 c1q = odd ? -sr : cr;
    s = half ? -s1q : s1q;
    c = half ? -c1q : c1q;
}

}  // namespace tarrabel
