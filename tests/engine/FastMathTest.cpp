// The inline exp, tanh and sine against the C library, one lane and two.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Plugin/FastMath.h"

namespace tarrabel {
namespace {

constexpr double twoPi = 6.283185307179586;

TEST(FastMath, ExpIsWithinAFewUlpOverItsRange) {
    double worst = 0.0;
    for (double x = -745.0; x <= 709.7; x += 0.0137) {
        const double exact = std::exp(x);
        if (exact == 0.0) continue;
        const double pair = fastExp(Double2{x, -x * 0.5})[0];
        worst = std::max(
            {worst, std::fabs(fastExp(x) - exact) / exact, std::fabs(pair - exact) / exact});
    }
    EXPECT_LT(worst, 5e-16);
    EXPECT_EQ(fastExp(0.0), 1.0);
    EXPECT_EQ(fastExp(-1000.0), 0.0);
    EXPECT_EQ(fastExp(1000.0), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(fastExp(std::numeric_limits<double>::quiet_NaN())));
}

TEST(FastMath, TanhHasASmallAbsoluteErrorAndExactEnds) {
    double worst = 0.0;
    for (double x = -30.0; x <= 30.0; x += 0.00731) {
        const double exact = std::tanh(x);
        const Double2 pair = fastTanh(Double2{x, -x});
        worst = std::max({worst, std::fabs(fastTanh(x) - exact), std::fabs(pair[0] - exact),
                          std::fabs(pair[1] + exact)});
    }
    EXPECT_LT(worst, 3e-16);
    // Zero stays exactly zero (silence must stay silent); tiny values pass unchanged.
    for (const double x : {0.0, 1e-300, -1e-300, 1e-20}) {
        EXPECT_EQ(fastTanh(x), x);
        EXPECT_EQ(fastTanh(Double2{x, -x})[0], x);
        EXPECT_EQ(fastTanh(Double2{x, -x})[1], -x);
    }
    EXPECT_EQ(fastTanh(19.999), 1.0);
    EXPECT_EQ(fastTanh(Double2{19.999, -20.0})[0], 1.0);
    EXPECT_EQ(fastTanh(Double2{19.999, -20.0})[1], -1.0);
    EXPECT_EQ(fastTanh(25.0), 1.0);
    EXPECT_EQ(fastTanh(Double2{-1e300, 1e300})[0], -1.0);
    EXPECT_EQ(fastTanh(Double2{-1e300, 1e300})[1], 1.0);
    EXPECT_TRUE(std::isnan(fastTanh(Double2{std::numeric_limits<double>::quiet_NaN(), 0.0})[0]));
}

TEST(FastMath, SineAndCosineOfAPhaseInCycles) {
    double worst = 0.0;
    for (double p = 0.0; p < 1.0; p += 0.000917) {
        const double s = std::sin(twoPi * p);
        const double c = std::cos(twoPi * p);
        double s1 = 0.0;
        double c1 = 0.0;
        sinCos2Pi(p, s1, c1);
        Double2 s2{0.0, 0.0};
        Double2 c2{0.0, 0.0};
        sinCos2Pi(Double2{p, p}, s2, c2);
        const Double2 sine = sin2Pi(Double2{p, p});
        worst = std::max({worst, std::fabs(sin2Pi(p) - s), std::fabs(s1 - s), std::fabs(c1 - c),
                          std::fabs(s2[1] - s), std::fabs(c2[1] - c), std::fabs(sine[1] - s)});
    }
    EXPECT_LT(worst, 1e-15);
    // Quarter turns land on the axes.
    EXPECT_EQ(sin2Pi(0.0), 0.0);
    EXPECT_NEAR(sin2Pi(0.25), 1.0, 1e-16);
    EXPECT_NEAR(sin2Pi(0.75), -1.0, 1e-16);
}

}  // namespace
}  // namespace tarrabel
