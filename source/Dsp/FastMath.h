// exp, expm1, tanh, log, pow and sin/cos of a phase in cycles, one implementation for any
// width of xsimd batch of doubles (SSE2's two lanes, AVX2's four), accurate to a few units
// in the last place (tanh and sin to about 1e-16 absolute), for the engine's block loops.
// Pure functions, safe on every thread; real-time. Instantiated only inside the kernel
// translation units, each for its own instruction set.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <xsimd/xsimd.hpp>

#include "Core/Constants.h"

namespace tarrabel::fastmath {

template <class A>
using Doubles = xsimd::batch<double, A>;
template <class A>
using Ints = xsimd::batch<int64_t, A>;
template <class A>
using Bits = xsimd::batch<uint64_t, A>;

// 1/n! for the Taylor series, computed at compile time.
constexpr double inverseFactorial(int n) {
    double value = 1.0;
    for (int k = 2; k <= n; ++k) value /= k;
    return value;
}

// c[0] + x (c[1] + x (c[2] + ...)), unrolled: the coefficients are constants.
template <class A, std::size_t N>
[[gnu::always_inline]] inline Doubles<A> horner(Doubles<A> x,
                                                const std::array<double, N>& c) noexcept {
    Doubles<A> p(c[N - 1]);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((p = xsimd::fma(p, x, Doubles<A>(c[N - 2 - I]))), ...);
    }
    (std::make_index_sequence<N - 1>{});
    return p;
}

// Every second Taylor coefficient of sin (odd = true) or cos from power `first` on, with
// alternating signs: first, first + 2, ...
template <std::size_t N>
constexpr std::array<double, N> sineSeries(int first) {
    std::array<double, N> c{};
    for (std::size_t i = 0; i < N; ++i) {
        const int n = first + 2 * static_cast<int>(i);
        c[i] = (n / 2) % 2 == 0 ? inverseFactorial(n) : -inverseFactorial(n);
    }
    return c;
}

// (e^r - 1 - r) / r^2 for |r| <= ln2 / 2 as a polynomial of degree 9, fitted to it in
// Chebyshev terms (within 1.1e-16, two terms fewer than its Taylor series needs for that).
constexpr std::array<double, 10> expSeries{
    0.5000000000000001,     0.16666666666666669,    0.041666666666624164,   0.008333333333330065,
    0.0013888888917196719,  0.00019841269863040545, 2.4801521322368692e-05, 2.7557268480310024e-06,
    2.7620075879983367e-07, 2.5100375832561234e-08};

// (atanh(s) - s) / s^3 for |s| <= (sqrt 2 - 1) / (sqrt 2 + 1) as a polynomial of degree 6 in
// s^2, fitted to it in Chebyshev terms (within 1.6e-16; its Taylor series 1/3 + s^2/5 + ...
// needs four terms more).
constexpr std::array<double, 7> atanhSeries{
    0.3333333333333335,  0.19999999999949752, 0.14285714312987743, 0.1111110556739754,
    0.09091444562630861, 0.07665860800278021, 0.07308224842521703};

// Adding 1.5 * 2^52 rounds a value below 2^51 in magnitude to a whole number held in the
// low bits of the sum (round to nearest).
inline constexpr double shifter = 6755399441055744.0;

// x = k ln2 + r with |r| <= ln2 / 2; returns r and sets k (an exact whole number).
template <class A>
[[gnu::always_inline]] inline Doubles<A> reduceByLn2(Doubles<A> x, Ints<A>& k) noexcept {
    constexpr double log2e = 1.4426950408889634;
    // ln 2 in two parts: k * high is exact for every k reached here.
    constexpr double ln2High = 0.6931471803691238;
    constexpr double ln2Low = 1.9082149292705877e-10;
    const Doubles<A> shifted = xsimd::fma(x, Doubles<A>(log2e), Doubles<A>(shifter));
    const Doubles<A> kd = shifted - shifter;
    k = xsimd::bitwise_cast<Ints<A>>(shifted) - xsimd::bitwise_cast<Ints<A>>(Doubles<A>(shifter));
    return xsimd::fnma(kd, Doubles<A>(ln2Low), xsimd::fnma(kd, Doubles<A>(ln2High), x));
}

// e^r - 1 for |r| <= ln2 / 2.
template <class A>
[[gnu::always_inline]] inline Doubles<A> expm1Reduced(Doubles<A> r) noexcept {
    return xsimd::fma(horner(r, expSeries) * r, r, r);
}

// 2^k for whole k in -1022..1023.
template <class A>
[[gnu::always_inline]] inline Doubles<A> powerOfTwo(Ints<A> k) noexcept {
    return xsimd::bitwise_cast<Doubles<A>>((k + Ints<A>(1023)) << 52);
}

// e^x for x known to lie within -708..709 (unchecked), as exp computes it there.
template <class A>
[[gnu::always_inline]] inline Doubles<A> expWithin(Doubles<A> x) noexcept {
    Ints<A> k;
    const Doubles<A> r = reduceByLn2(x, k);
    return (expm1Reduced(r) + 1.0) * powerOfTwo(k);
}

// e^x within about 2 units in the last place for x in (-708, 709); exactly 0 below -708
// (no subnormal results). Not for NaN.
template <class A>
[[gnu::always_inline]] inline Doubles<A> exp(Doubles<A> x) noexcept {
    const Doubles<A> clamped = xsimd::min(xsimd::max(x, Doubles<A>(-708.0)), Doubles<A>(709.0));
    return xsimd::select(x < Doubles<A>(-708.0), Doubles<A>(0.0), expWithin(clamped));
}

// e^x - 1 for 0 <= x <= 41, with a small relative error also near 0.
template <class A>
[[gnu::always_inline]] inline Doubles<A> expm1NonNegative(Doubles<A> x) noexcept {
    Ints<A> k;
    const Doubles<A> r = reduceByLn2(x, k);
    const Doubles<A> scale = powerOfTwo(k);
    return xsimd::fma(scale, expm1Reduced(r), scale - 1.0);
}

// tanh(x) within about 2e-16; exactly 0 for 0, exactly +-1 from |x| = 20 on; odd. Not for NaN.
template <class A>
[[gnu::always_inline]] inline Doubles<A> tanh(Doubles<A> x) noexcept {
    const Doubles<A> signBit(-0.0);
    const Doubles<A> a = xsimd::min(xsimd::abs(x), Doubles<A>(20.0));
    const Doubles<A> e = expm1NonNegative(a + a);
    return (e / (e + 2.0)) | (x & signBit);
}

// ln x for 0 < x < infinity, within a few units in the last place.
template <class A>
[[gnu::always_inline]] inline Doubles<A> log(Doubles<A> x) noexcept {
    constexpr double ln2High = 0.6931471803691238;
    constexpr double ln2Low = 1.9082149292705877e-10;
    const Bits<A> bits = xsimd::bitwise_cast<Bits<A>>(x);
    // x = 2^e m with 1 <= m < 2; the exponent field read as a double through 2^52.
    const Bits<A> exponentField = bits >> 52;
    const Doubles<A> twoTo52(4503599627370496.0);
    Doubles<A> e =
        xsimd::bitwise_cast<Doubles<A>>(exponentField | xsimd::bitwise_cast<Bits<A>>(twoTo52)) -
        twoTo52 - 1023.0;
    Doubles<A> m = xsimd::bitwise_cast<Doubles<A>>((bits & Bits<A>(0x000FFFFFFFFFFFFFull)) |
                                                   Bits<A>(0x3FF0000000000000ull));
    // m into [sqrt(1/2), sqrt(2)), so that s below stays small.
    const auto high = m > Doubles<A>(1.4142135623730951);
    m = xsimd::select(high, m * 0.5, m);
    e = xsimd::select(high, e + 1.0, e);
    // ln m = 2 atanh(s) with s = (m - 1) / (m + 1), |s| < 0.172.
    const Doubles<A> s = (m - 1.0) / (m + 1.0);
    const Doubles<A> s2 = s * s;
    const Doubles<A> p = horner(s2, atanhSeries);
    const Doubles<A> lnM = xsimd::fma(s * s2, p + p, s + s);
    return xsimd::fma(e, Doubles<A>(ln2High), xsimd::fma(e, Doubles<A>(ln2Low), lnM));
}

// x^y for 0 <= x < infinity (0^y = 0 for y > 0).
template <class A>
[[gnu::always_inline]] inline Doubles<A> pow(Doubles<A> x, Doubles<A> y) noexcept {
    const auto positive = x > Doubles<A>(0.0);
    const Doubles<A> safe = xsimd::select(positive, x, Doubles<A>(1.0));
    return xsimd::select(positive, exp(y * log(safe)), Doubles<A>(0.0));
}

// (sin x - x) / x^3 for |x| <= pi/2 as a polynomial of degree 7 in x^2, fitted to it in
// Chebyshev terms (within 4e-19; its Taylor series needs three terms more for that).
constexpr std::array<double, 8> sineFit{-0.16666666666666666,    0.008333333333333316,
                                        -0.00019841269841254974, 2.7557319219163234e-06,
                                        -2.5052107616996182e-08, 1.6058977312464087e-10,
                                        -7.643970296798572e-13,  2.7314447669863995e-15};

// sin(2 pi p) for 0 <= p < 1 (in cycles): folded to |x| <= pi/2, then sineFit.
template <class A>
[[gnu::always_inline]] inline Doubles<A> sin2Pi(Doubles<A> p) noexcept {
    // sin(2 pi p) = (-1)^h sin(2 pi (p - h / 2)) for the half turns h = round(2 p) (0, 1 or
    // 2): the difference is exact, and h's parity, the low bit of the rounding sum, is the sign.
    const Doubles<A> shifted = xsimd::fma(p, Doubles<A>(2.0), Doubles<A>(shifter));
    const Doubles<A> r = xsimd::fnma(shifted - shifter, Doubles<A>(0.5), p);
    const Doubles<A> sign =
        xsimd::bitwise_cast<Doubles<A>>(xsimd::bitwise_cast<Ints<A>>(shifted) << 63);
    const Doubles<A> x = r * twoPi;
    const Doubles<A> x2 = x * x;
    return xsimd::fma(x * x2, horner(x2, sineFit), x) ^ sign;
}

// sin(2 pi p) and cos(2 pi p) for 0 <= p < 1: the phase is split exactly into a quarter
// turn and a rest |r| <= 1/8, so no large argument is reduced.
template <class A>
[[gnu::always_inline]] inline void sinCos2Pi(Doubles<A> p, Doubles<A>& s, Doubles<A>& c) noexcept {
    const Doubles<A> quarter = xsimd::fma(p, Doubles<A>(4.0), Doubles<A>(shifter)) - shifter;
    const Doubles<A> r = xsimd::fnma(quarter, Doubles<A>(0.25), p);  // exact
    const Doubles<A> x = r * twoPi;
    const Doubles<A> x2 = x * x;
    constexpr auto sineTerms = sineSeries<8>(3);    // x^3 .. x^17
    constexpr auto cosineTerms = sineSeries<8>(2);  // x^2 .. x^16
    const Doubles<A> sr = xsimd::fma(x * x2, horner(x2, sineTerms), x);
    const Doubles<A> cr = xsimd::fma(x2, horner(x2, cosineTerms), Doubles<A>(1.0));
    // Quarter turns 0..4 (4 is a whole turn).
    const auto odd = (quarter == Doubles<A>(1.0)) || (quarter == Doubles<A>(3.0));
    const auto half = (quarter == Doubles<A>(2.0)) || (quarter == Doubles<A>(3.0));
    const Doubles<A> sOdd = xsimd::select(odd, cr, sr);
    const Doubles<A> cOdd = xsimd::select(odd, -sr, cr);
    s = xsimd::select(half, -sOdd, sOdd);
    c = xsimd::select(half, -cOdd, cOdd);
}

}  // namespace tarrabel::fastmath
