// The fast exp, tanh, log, pow and sine against the C library, through the kernels of each
// instruction set this processor runs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Dsp/Kernels.h"

namespace tarrabel {
namespace {

constexpr double twoPi = 6.283185307179586;

// The AVX2 kernels are listed only where the processor has them, since running them elsewhere
// would stop the test with an illegal instruction.
std::vector<SimdPath> paths() {
    std::vector<SimdPath> list{SimdPath::baseline};
    if (avx2Supported()) list.push_back(SimdPath::avx2);
    return list;
}

std::string nameOf(SimdPath path) { return path == SimdPath::avx2 ? "avx2" : "baseline"; }

// f over `in` (and `in2`) on `path`; the second output of sinCos2Pi into `second`.
std::vector<double> evaluate(SimdPath path, MathFunction f, const std::vector<double>& in,
                             const std::vector<double>& in2 = {},
                             std::vector<double>* second = nullptr) {
    std::vector<double> padded = in;
    // The kernels are given whole groups of four values: 5 inputs are padded to (5 + 3) / 4 * 4 =
    // 8. The filler 0.5 is a valid argument for each function tested here, and the results it
    // produces are cut off again below.
    padded.resize((in.size() + 3) / 4 * 4, 0.5);
    std::vector<double> padded2 = in2;
    // A missing second operand becomes 1.0 throughout, so callers of one-argument functions can
    // leave it out.
    padded2.resize(padded.size(), 1.0);
    std::vector<double> out(padded.size());
    std::vector<double> out2(padded.size());
    kernelsFor(path).evaluate(f, padded.data(), padded2.data(), out.data(), out2.data(),
                              padded.size());
    out.resize(in.size());
    out2.resize(in.size());
    if (second != nullptr) *second = out2;
    return out;
}

// Steps are summed, so rounding decides whether the end itself is included. The step must be
// positive and large enough to change x, or the loop would not end.
std::vector<double> range(double from, double to, double step) {
    std::vector<double> values;
    for (double x = from; x <= to; x += step) values.push_back(x);
    return values;
}

TEST(FastMath, ExpIsWithinAFewUlpAndZeroBelowTheNormalRange) {
    for (const SimdPath path : paths()) {
        SCOPED_TRACE(nameOf(path));
        const std::vector<double> x = range(-745.0, 708.9, 0.0137);
        const std::vector<double> y = evaluate(path, MathFunction::exp, x);
        double worst = 0.0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            // The true result stays normal down to about -708.4, but the kernel already returns
            // zero from just below -708, so the sweep checks that cut and not the library's value.
            if (x[i] < -708.0) {
                ASSERT_EQ(y[i], 0.0) << x[i];  // never a subnormal number
                continue;
            }
            const double exact = std::exp(x[i]);
            // Relative error, as the results span some 600 decades. The limit of 5e-16 is a little
            // over two units in the last place at 1.0.
            worst = std::max(worst, std::fabs(y[i] - exact) / exact);
        }
        EXPECT_LT(worst, 5e-16);
        // The neighbours in this group are a tiny argument and one that flushes to zero; neither
        // may disturb the first lane.
        EXPECT_EQ(evaluate(path, MathFunction::exp, {0.0, -1e-300, -1e6})[0], 1.0);
        EXPECT_EQ(evaluate(path, MathFunction::exp, {-1e6})[0], 0.0);
    }
}

TEST(FastMath, TanhHasASmallAbsoluteErrorAndExactEnds) {
    for (const SimdPath path : paths()) {
        SCOPED_TRACE(nameOf(path));
        const std::vector<double> x = range(-30.0, 30.0, 0.00731);
        const std::vector<double> y = evaluate(path, MathFunction::tanh, x);
        double worst = 0.0;
        for (std::size_t i = 0; i < x.size(); ++i)
            worst = std::max(worst, std::fabs(y[i] - std::tanh(x[i])));
        EXPECT_LT(worst, 3e-16);
        // Zero stays exactly zero (silence must stay silent), tiny values pass, the ends are
        // exactly +-1 and the function is odd.
        const std::vector<double> special = evaluate(
            path, MathFunction::tanh, {0.0, 1e-300, -1e-20, 20.0, -25.0, -1e300, 0.3, -0.3});
        EXPECT_EQ(special[0], 0.0);
        EXPECT_DOUBLE_EQ(special[1], 1e-300);
        EXPECT_DOUBLE_EQ(special[2], -1e-20);
        // tanh(20) differs from 1 by about 8.5e-18, far less than half the spacing of doubles
        // there, so exactly 1 is the correctly rounded value.
        EXPECT_EQ(special[3], 1.0);
        EXPECT_EQ(special[4], -1.0);
        // A huge argument must saturate, not overflow on the way into infinity / infinity.
        EXPECT_EQ(special[5], -1.0);
        EXPECT_EQ(special[6], -special[7]);
    }
}

TEST(FastMath, LogAndPowAreWithinAFewUlp) {
    for (const SimdPath path : paths()) {
        SCOPED_TRACE(nameOf(path));
        std::vector<double> x;
        for (double v = 1e-300; v < 1e300; v *= 1.37) x.push_back(v);
        // The first sweep covers the exponents in coarse ratios; this one is dense around 1, where
        // the logarithm passes through zero and cancellation would show.
        for (double v = 0.001; v < 3.0; v += 0.00113) x.push_back(v);
        const std::vector<double> y = evaluate(path, MathFunction::log, x);
        double worst = 0.0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double exact = std::log(x[i]);
            // Close to x = 1 the exact value nears 0 and a relative error loses its meaning, so
            // below 1e-3 the divisor stays fixed and the limit becomes an absolute 5e-19.
            worst = std::max(worst, std::fabs(y[i] - exact) / std::max(std::fabs(exact), 1e-3));
        }
        EXPECT_LT(worst, 5e-16);
        EXPECT_EQ(evaluate(path, MathFunction::log, {1.0})[0], 0.0);

        // The decay curve's u^curve for 0 <= u < 1 and curves 0.4 to 3.
        std::vector<double> u, curve;
        // Every curve is paired with every u in two parallel lists, so index i names one pair.
        // Index 0 is u = 0 with curve 0.4.
        for (double c = 0.4; c <= 3.0; c += 0.13)
            for (double v = 0.0; v < 1.0; v += 0.0173) {
                u.push_back(v);
                curve.push_back(c);
            }
        const std::vector<double> p = evaluate(path, MathFunction::pow, u, curve);
        double worstPow = 0.0;
        for (std::size_t i = 0; i < u.size(); ++i)
            worstPow = std::max(worstPow, std::fabs(p[i] - std::pow(u[i], curve[i])));
        // An absolute limit suits results between 0 and 1, and leaves u = 0 without a division by
        // zero.
        EXPECT_LT(worstPow, 1e-15);
        // log(0) is not finite, so a power built from log and exp must still give exactly 0 here.
        EXPECT_EQ(p[0], 0.0);
    }
}

TEST(FastMath, SineAndCosineOfAPhaseInCycles) {
    for (const SimdPath path : paths()) {
        SCOPED_TRACE(nameOf(path));
        const std::vector<double> p = range(0.0, 0.99999, 0.000917);
        std::vector<double> cosine;
        const std::vector<double> sine = evaluate(path, MathFunction::sin2Pi, p);
        // The combined function is held to the same reference as the single sine, so a fault in
        // either one shows.
        const std::vector<double> sine2 = evaluate(path, MathFunction::sinCos2Pi, p, {}, &cosine);
        double worst = 0.0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const double s = std::sin(twoPi * p[i]);
            const double c = std::cos(twoPi * p[i]);
            worst = std::max(
                {worst, std::fabs(sine[i] - s), std::fabs(sine2[i] - s), std::fabs(cosine[i] - c)});
        }
        // The limit also has to absorb the reference's own error: rounding twoPi * p alone can
        // shift the angle by up to 4.4e-16.
        EXPECT_LT(worst, 1e-15);
        // Quarter turns land on the axes.
        const std::vector<double> axes = evaluate(path, MathFunction::sin2Pi, {0.0, 0.25, 0.75});
        EXPECT_EQ(axes[0], 0.0);
        // Doubles next to 1 are at least 1.1e-16 away, so this tolerance accepts 1.0 and no other
        // value.
        EXPECT_NEAR(axes[1], 1.0, 1e-16);
        EXPECT_NEAR(axes[2], -1.0, 1e-16);
    }
}

}  // namespace
}  // namespace tarrabel
