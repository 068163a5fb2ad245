/*
 * Measures integrated loudness from plain sample vectors. Each channel runs through two filters in
 * series, the squares of both channels are averaged over overlapping blocks, and the block powers
 * are then averaged twice: once over those above a fixed gate, and again over those above a gate
 * derived from the first average. Averages are taken of powers and turned into decibels only at
 * the end, because a mean of decibel values would give another result.
 */
#include "loudness/Bs1770.h"

#include <cmath>
#include <numbers>

namespace tarrabel::test {
namespace {

// Coefficients are already divided by a0. The factories below fill them by position, so the field
// order matters. z1 and z2 carry the past from sample to sample, so each channel and each stage
// needs its own instance.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0.0, z2 = 0.0;

    double run(double x) {
        const double y = b0 * x + z1;
        // z1 needs the old z2, so it is updated first.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The head's acoustic effect: a shelf of about +4 dB above 1.7 kHz.
Biquad shelf(double rate) {
    constexpr double f0 = 1681.974450955533;
    constexpr double gainDb = 3.999843853973347;
    constexpr double q = 0.7071752369554196;
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    // At 0 Hz numerator and denominator both sum to 4k²/a0, a gain of 1; at the top of the band
    // the gain is vh, about 1.585.
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

// The revised low-frequency B curve: a second-order high pass near 38 Hz.
Biquad highPass(double rate) {
    constexpr double f0 = 38.13547087602444;
    constexpr double q = 0.5003270373238773;
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    // The numerator sums to zero, so a constant offset is removed.
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

std::vector<double> weighted(const std::vector<double>& x, double rate, std::size_t length) {
    Biquad first = shelf(rate);
    Biquad second = highPass(rate);
    std::vector<double> y(length, 0.0);
    for (std::size_t i = 0; i < length; ++i) {
        y[i] = second.run(first.run(i < x.size() ? x[i] : 0.0));
    }
    return y;
}

// The power must be above zero, since the logarithm of 0 is minus infinity.
double loudnessOf(double power) { return -0.691 + 10.0 * std::log10(power); }

}  // namespace

std::optional<double> integratedLoudness(const std::vector<double>& left,
                                         const std::vector<double>& right, double rate) {
    const auto block = static_cast<std::size_t>(std::round(0.4 * rate));
    const auto step = static_cast<std::size_t>(std::round(0.1 * rate));
    const std::size_t length = std::max(left.size(), block);
    const std::vector<double> l = weighted(left, rate, length);
    const std::vector<double> r = weighted(right, rate, length);
    std::vector<double> powers;  // each block's weighted power, both channels summed
    // Only whole blocks count. At 48 kHz a block is 19200 samples and a step 4800, so 24000
    // samples give two blocks, starting at 0 and 4800.
    for (std::size_t start = 0; start + block <= length; start += step) {
        double sum = 0.0;
        for (std::size_t i = start; i < start + block; ++i) sum += l[i] * l[i] + r[i] * r[i];
        powers.push_back(sum / static_cast<double>(block));
    }
    const auto meanAbove = [&](double gate) -> std::optional<double> {
        double sum = 0.0;
        std::size_t count = 0;
        for (const double p : powers) {
            if (p > 0.0 && loudnessOf(p) > gate) {
                sum += p;
                ++count;
            }
        }
        if (count == 0) return std::nullopt;
        return sum / static_cast<double>(count);
    };
    const std::optional<double> absolute = meanAbove(-70.0);
    if (!absolute) return std::nullopt;
    const std::optional<double> relative = meanAbove(loudnessOf(*absolute) - 10.0);
    return relative ? std::optional<double>(loudnessOf(*relative)) : std::nullopt;
}

}  // namespace tarrabel::test
